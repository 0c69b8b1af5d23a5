/*
 * Drives TFolderDialog through its modal cycle and checks what its properties report before,
 * during and after it. Execute() blocks until the dialog closes, so a test hands onShow a callback
 * beforehand; it runs inside Execute(), inspects the open window through Window() and ends the
 * dialog with accept() or reject(). The fixture supplies a temporary folder tree to select in and
 * an active owner window to be positioned against. Tests that need no open window only set and
 * read properties.
 */
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "framework/ui/folder_dialog.h"

using namespace qor;


namespace {

class FolderDialog : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Done for the suite rather than in SetUp: `owner` is a QWidget member, built with the
        // fixture, and Qt needs a QApplication before any widget exists.
        qor::testing::EnsureApplication();
    }
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        QDir(temp.path()).mkpath(QStringLiteral("transfert/2024"));
        QDir(temp.path()).mkpath(QStringLiteral("autre"));
        owner.setGeometry(100, 80, 600, 400);
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    }
    // Builds the name without checking that the folder exists, which lets a test ask for "absent".
    // The argument is read as Latin-1.
    QString path(const char* relative) const {
        return QDir(temp.path()).filePath(QString::fromLatin1(relative));
    }
    // Runs `whileOpen` once the dialog is shown; it must accept or reject the dialog.
    static void onShow(TFolderDialog& dialog, std::function<void()> whileOpen) {
        // Single shot, so the callback runs for the first showing only. Callbacks capture the
        // test's locals by reference, which holds because Execute() returns before those locals
        // go.
        QObject::connect(&dialog, &TFolderDialog::OnShow, &dialog, whileOpen, Qt::SingleShotConnection);
    }

    QTemporaryDir temp;
    QWidget owner;
};

TEST_F(FolderDialog, Defaults) {
    TFolderDialog dialog(&owner);
    EXPECT_EQ(dialog.Title(), QString::fromUtf8("Parcourir à la recherche d'un dossier"));
    EXPECT_EQ(dialog.Options(),
              (TFolderDialogOptions{bfFileSysDirsOnly, bfStatusText, bfShowPathInStatusArea,
                                    bfSyncCustomButton, bfAlignCustomButton, bfParentCenter}));
    EXPECT_EQ(dialog.RootFolder(), sfoDesktopExpanded);
    EXPECT_EQ(dialog.RootPath(), "");
    EXPECT_EQ(dialog.Directory(), "");
    EXPECT_EQ(dialog.Window(), nullptr);
}

TEST_F(FolderDialog, OptionsAreNormalised) {
    struct Case {
        // `before` is applied first because the result depends on which options `wanted` adds to
        // it, not on `wanted` alone.
        TFolderDialogOptions before;
        TFolderDialogOptions wanted;
        TFolderDialogOptions kept;
    };
    // The last two rows show a dependency between options: adding bfShowPathInStatusArea to an
    // empty set brings bfStatusText with it, while going from both to bfShowPathInStatusArea
    // alone, which removes bfStatusText, leaves neither.
    const Case cases[] = {
        {{bfParentCenter}, {bfParentCenter, bfScreenCenter}, {bfScreenCenter}},  // the one added last wins
        {{bfScreenCenter}, {bfParentCenter, bfScreenCenter}, {bfParentCenter}},
        {{bfFileSysDirsOnly, bfFileSysAncestors, bfBrowseForPrinter},
         {bfFileSysDirsOnly, bfFileSysAncestors, bfBrowseForPrinter, bfBrowseForComputer},
         {bfBrowseForComputer}},
        {{bfFileSysDirsOnly, bfDontGoBelowDomain, bfFileSysAncestors, bfBrowseForComputer},
         {bfFileSysDirsOnly, bfDontGoBelowDomain, bfFileSysAncestors, bfBrowseForComputer,
          bfBrowseForPrinter},
         {bfBrowseForPrinter}},
        {{}, {bfShowPathInStatusArea}, {bfShowPathInStatusArea, bfStatusText}},
        {{bfShowPathInStatusArea, bfStatusText}, {bfShowPathInStatusArea}, {}},
    };
    for (const Case& c : cases) {
        TFolderDialog dialog;
        dialog.SetOptions(c.before);
        dialog.SetOptions(c.wanted);
        EXPECT_EQ(dialog.Options(), c.kept);
    }
    TFolderDialog computers;
    // Set before the options, so that sfoNetwork below can only come from bfBrowseForComputer
    // replacing a root already chosen.
    computers.SetRootFolder(sfoPersonal);
    computers.SetOptions({bfBrowseForComputer});
    EXPECT_EQ(computers.RootFolder(), sfoNetwork);
    EXPECT_EQ(computers.RootPath(), "");  // no place in the file system
}

TEST_F(FolderDialog, ChoosingAFolder) {
    TFolderDialog dialog(&owner);
    dialog.SetText(QStringLiteral("Sélectionnez le dossier de transfert"));
    dialog.SetDirectory(path("transfert"));
    int changes = 0;
    QObject::connect(&dialog, &TFolderDialog::OnChange, [&] { ++changes; });
    int closes = 0;
    QObject::connect(&dialog, &TFolderDialog::OnClose, [&] { ++closes; });
    onShow(dialog, [&] {
        QDialog* window = dialog.Window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(dialog.Title(), QString::fromUtf8("Parcourir à la recherche d'un dossier"));
        dialog.SetTitle(QStringLiteral("Transfert"));
        EXPECT_EQ(window->windowTitle(), "Transfert");
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("instruction"))->text(),
                  QStringLiteral("Sélectionnez le dossier de transfert"));
        // While the window is open Directory() follows the selection; after accept() it holds the
        // chosen folder.
        EXPECT_EQ(dialog.Directory(), path("transfert"));  // the current selection
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("status"))->toolTip(), path("transfert"));
        dialog.SetDirectory(path("transfert/2024"));
        EXPECT_EQ(dialog.Directory(), path("transfert/2024"));
        // A lower bound: the opening selection may raise OnChange as well as the SetDirectory
        // above.
        EXPECT_GE(changes, 1);
        window->accept();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Directory(), path("transfert/2024"));
    EXPECT_EQ(dialog.Window(), nullptr);
    EXPECT_EQ(closes, 1);
}

TEST_F(FolderDialog, CancellingEmptiesDirectory) {
    TFolderDialog dialog(&owner);
    // Filled in first, so the empty result shows that cancelling clears the earlier value.
    dialog.SetDirectory(path("autre"));
    onShow(dialog, [&] { dialog.Window()->reject(); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Directory(), "");
}

TEST_F(FolderDialog, MissingDirectoryOpensWithoutSelection) {
    // Declared before the dialog, so the dialog that refers to it is destroyed first.
    QCheckBox check(QStringLiteral("Tout reprendre"), &owner);
    TFolderDialog dialog(&owner);
    dialog.SetCustomButton(&check);
    dialog.SetDirectory(path("absent"));
    onShow(dialog, [&] {
        EXPECT_EQ(dialog.Directory(), "");
        EXPECT_EQ(dialog.Window()->findChild<QLabel*>(QStringLiteral("status"))->text(), "");
        EXPECT_FALSE(dialog.CustomButton()->isEnabled());  // in step with the selection
        dialog.SetDirectory(path("autre"));
        EXPECT_TRUE(dialog.CustomButton()->isEnabled());
        dialog.Window()->reject();
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(FolderDialog, CustomButtonCopy) {
    QCheckBox check(QStringLiteral("Sous-dossiers"), &owner);
    int clicks = 0;
    QObject::connect(&check, &QCheckBox::clicked, [&] { ++clicks; });
    TFolderDialog dialog(&owner);
    dialog.SetCustomButton(&check);
    dialog.SetDirectory(path("autre"));
    onShow(dialog, [&] {
        // While the window is open CustomButton() gives the copy shown in it; once Execute() has
        // returned it gives the caller's button again.
        QAbstractButton* copy = dialog.CustomButton();
        ASSERT_NE(copy, &check);
        EXPECT_EQ(copy->text(), "Sous-dossiers");
        EXPECT_TRUE(qobject_cast<QCheckBox*>(copy));
        // A check box reacts only over its indicator and label, so the click lands near the left
        // edge at mid-height; the centre of a wide box could miss.
        QTest::mouseClick(copy, Qt::LeftButton, {}, QPoint(5, copy->height() / 2));
        EXPECT_EQ(clicks, 1);             // the window's own handler ran
        EXPECT_FALSE(check.isChecked());  // its state waits for OK
        dialog.Window()->accept();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(clicks, 1);  // taking the state raises no click
    EXPECT_EQ(dialog.CustomButton(), &check);
}

TEST_F(FolderDialog, Positions) {
    struct Case {
        TFolderDialogOptions options;
        std::function<QPoint(const QSize&)> expected;
    };
    // Frame geometry includes the window's borders, and is read after SetUp has shown the owner.
    const QRect o = owner.frameGeometry();
    const QRect s = owner.screen()->geometry();
    const Case cases[] = {
        {{bfParentCenter},
         [o](const QSize& size) {
             // Centred across, a quarter of the way down the owner: with a 600 by 400 frame at
             // (100, 80) and a dialog 300 wide, x = 100 + 150 = 250 and y = 80 + 100 = 180.
             return QPoint(o.left() + (o.width() - size.width()) / 2, o.top() + o.height() / 4);
         }},
        {{bfScreenCenter},
         [s](const QSize& size) {
             // A third of the spare height goes above the dialog: 1000 high with a dialog of 400
             // gives 200.
             return QPoint(s.left() + (s.width() - size.width()) / 2,
                           s.top() + (s.height() - size.height()) / 3);
         }},
        {{}, [this](const QSize&) { return owner.mapToGlobal(QPoint(30, 20)); }},
    };
    for (const Case& c : cases) {
        TFolderDialog dialog(&owner);
        dialog.SetOptions(c.options);
        // Left and Top are set in every case: the centring options override them, and without one
        // they count from the owner's client area.
        dialog.SetLeft(30);
        dialog.SetTop(20);
        onShow(dialog, [&] {
            EXPECT_EQ(dialog.Window()->pos(), c.expected(dialog.Window()->size()));
            dialog.Window()->reject();
        });
        dialog.Execute();
    }
}

TEST_F(FolderDialog, DestroyingTheComponentClosesItsDialog) {
    auto* dialog = new TFolderDialog(&owner);
    QPointer<QDialog> window;
    onShow(*dialog, [&] {
        window = dialog->Window();
        // Deferred to the event loop that Execute() is running, so the component is not deleted
        // while it is still emitting OnShow.
        QTimer::singleShot(0, [&] { delete dialog; });
    });
    // The component is destroyed during this call, which must still return false; afterwards
    // `dialog` dangles and only the QPointer may be read, null once the window is gone.
    EXPECT_FALSE(dialog->Execute());
    EXPECT_TRUE(window.isNull());
}

}  // namespace
