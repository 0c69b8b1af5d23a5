#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "framework/ui/message_dialog_window.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;

namespace {

class MessageDialogWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_message_dialog_window");
    }

    std::vector<int> helpCalls;
    MessageDialogWindow window{[this](int context) { helpCalls.push_back(context); }};
    ScopedMessageDialog installed{window};

    // Runs `action` on the box once it is shown (modal loop running).
    static void whenShown(std::function<void(TAideEscForm&)> action) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, action] {
            if (auto* box = qobject_cast<TAideEscForm*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                action(*box);
            }
        });
        timer->start();
    }
    static void press(QWidget& w, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&w, &down);
    }
};

QStringList captions(const TAideEscForm& box) {
    QStringList out;
    for (QPushButton* b : box.Buttons()) out << b->text();
    return out;
}

}  // namespace

TEST_F(MessageDialogWindowTest, ButtonsAreBuiltInTheFixedOrderWithFrenchCaptions) {
    TAideEscForm box(
        MessageRequest{QStringLiteral("Texte"), mtConfirmation, TMsgDlgButtons{mbOK, mbYes}, 0, {}}, {});
    EXPECT_EQ(captions(box), (QStringList{QStringLiteral("&Oui"), QStringLiteral("OK")}));
    EXPECT_LT(box.Buttons()[0]->x(), box.Buttons()[1]->x());
    TAideEscForm all(MessageRequest{QStringLiteral("Texte"),
                                    mtWarning,
                                    TMsgDlgButtons{mbHelp, mbYesToAll, mbNoToAll, mbAll, mbIgnore, mbRetry,
                                                   mbAbort, mbCancel, mbOK, mbNo, mbYes},
                                    0,
                                    {}},
                     {});
    EXPECT_EQ(captions(all),
              (QStringList{"&Oui", "&Non", "OK", "Annuler", "&Abandonner", QString::fromUtf8("&Réessayer"),
                           "&Ignorer", "&Tous", "Non &pour tout", "O&ui pour tout", "&Aide"}));
    EXPECT_EQ(all.width(), 600);  // 11 x 90 + 10 is wider than the largest box
}

TEST_F(MessageDialogWindowTest, TitleIconAndLayoutByKind) {
    TAideEscForm warning(MessageRequest{QStringLiteral("Court"), mtWarning, mbYesNoCancel, 0, {}}, {});
    EXPECT_EQ(warning.windowTitle(), QStringLiteral("Avertissement"));
    ASSERT_NE(warning.Icon(), nullptr);
    EXPECT_EQ(warning.Icon()->geometry(), QRect(8, 8, 32, 32));
    EXPECT_EQ(warning.MessageLabel()->x(), 48);
    // Three buttons make a 280-pixel row; the box is never narrower than 300.
    EXPECT_EQ(warning.width(), 300);
    EXPECT_EQ(warning.Buttons()[0]->geometry(), QRect((300 - 280) / 2 + 10, 8 + 32 + 16, 80, 25));
    EXPECT_EQ(warning.height(), warning.Buttons()[0]->geometry().bottom() + 1 + 16);
    EXPECT_TRUE(warning.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    TAideEscForm custom(MessageRequest{QStringLiteral("Court"), mtCustom, mbOKOnly, 0, {}}, {});
    EXPECT_EQ(custom.windowTitle(), QStringLiteral("Comptabilité Générale"));
    EXPECT_EQ(custom.Icon(), nullptr);
    EXPECT_EQ(custom.MessageLabel()->x(), 8);
}

TEST_F(MessageDialogWindowTest, ALongLineWrapsAtTheLargestWidth) {
    const QString longText = QString(QStringLiteral("Un message assez long pour déborder. ")).repeated(12);
    TAideEscForm box(MessageRequest{longText, mtError, mbOKOnly, 0, {}}, {});
    EXPECT_EQ(box.width(), 600);
    EXPECT_EQ(box.MessageLabel()->width(), 600 - 48 - 8);
    EXPECT_GT(box.MessageLabel()->height(), 3 * box.MessageLabel()->fontMetrics().height());
    EXPECT_GE(box.Buttons()[0]->y(), box.MessageLabel()->geometry().bottom() + 16);
}

// A line that fits the largest box is never wrapped: the box widens to it beside the icon.
TEST_F(MessageDialogWindowTest, AShortLineStaysOnOneLine) {
    const QString texte = QString::fromUtf8("Aucune créance recettes à réceptionner !");
    TAideEscForm box(MessageRequest{texte, mtWarning, mbOKOnly, 0, {}}, {});
    const QFontMetrics fm = box.MessageLabel()->fontMetrics();
    EXPECT_GE(box.MessageLabel()->width(), fm.horizontalAdvance(texte));
    EXPECT_EQ(box.MessageLabel()->height(), box.MessageLabel()->heightForWidth(box.MessageLabel()->width()));
    EXPECT_LT(box.MessageLabel()->height(), 2 * fm.lineSpacing()) << box.MessageLabel()->width() << " " << fm.horizontalAdvance(texte) << " " << box.width() << " " << fm.lineSpacing() << " " << fm.height();
    EXPECT_LE(box.width(), 600);
}

TEST_F(MessageDialogWindowTest, TheTextIsShownPlainWithANoBreakSpaceAndWithoutTriggerMarkers) {
    whenShown([](TAideEscForm& box) {
        EXPECT_EQ(box.MessageLabel()->text(), QStringLiteral("Supprimer <b>la</b> ligne\u00A0?\nSûr\u00A0?"));
        EXPECT_EQ(box.MessageLabel()->textFormat(), Qt::PlainText);
        box.Button(mbYes)->click();
    });
    EXPECT_EQ(
        MessageDlgQOR(QStringLiteral("Supprimer <b>la</b> ligne ?\r\nSûr ?"), mtConfirmation, mbYesNo, 0),
        mrYes);

    whenShown([](TAideEscForm& box) {
        EXPECT_EQ(box.MessageLabel()->text(), QStringLiteral("Le compte est soldé"));
        box.Button(mbOK)->click();
    });
    MessageDlgQOR(
        QStringLiteral("#HY000Incorrect integer value: '$*$Le compte est soldé$*$' for column 'F' at row 1"),
        mtWarning, mbOKOnly, 0);
}

TEST_F(MessageDialogWindowTest, EscapeGivesTheCancelAnswer) {
    const std::pair<TMsgDlgButtons, int> cases[] = {
        {mbYesNo, mrNo}, {mbOKOnly, mrOk}, {mbYesNoCancel, mrCancel}};
    for (const auto& [buttons, expected] : cases) {
        whenShown([](TAideEscForm& box) { press(box, Qt::Key_Escape); });
        EXPECT_EQ(MessageDlgQOR(QStringLiteral("Question ?"), mtConfirmation, buttons, 0), expected);
    }
    // Without a cancel answer Escape does nothing: the box waits for a button.
    whenShown([](TAideEscForm& box) {
        press(box, Qt::Key_Escape);
        box.close();
        EXPECT_TRUE(box.isVisible());
        box.Button(mbRetry)->click();
    });
    EXPECT_EQ(MessageDlgQOR(QStringLiteral("Echec"), mtError, TMsgDlgButtons{mbAbort, mbRetry, mbIgnore}, 0),
              mrRetry);
}

TEST_F(MessageDialogWindowTest, TheDefaultButtonHasTheFocusAndAnswersEnter) {
    whenShown([](TAideEscForm& box) {
        EXPECT_EQ(box.FocusButton(), box.Button(mbYes));
        box.Button(mbNo)->click();
    });
    EXPECT_EQ(MessageDlgQOR(QStringLiteral("Continuer ?"), mtConfirmation, mbYesNo, 0), mrNo);

    whenShown([](TAideEscForm& box) {
        EXPECT_EQ(box.FocusButton(), box.Button(mbNo));
        EXPECT_TRUE(box.Button(mbNo)->isDefault());
        EXPECT_FALSE(box.Button(mbYes)->isDefault());
        press(box, Qt::Key_Return);
    });
    EXPECT_EQ(MessageDlgQOR(QStringLiteral("Supprimer ?"), mtConfirmation, mbYesNoCancel, 0, mbNo), mrNo);
}

TEST_F(MessageDialogWindowTest, TheHelpButtonOpensTheHelpAndKeepsTheBoxOpen) {
    whenShown([](TAideEscForm& box) {
        box.Button(mbHelp)->click();
        EXPECT_TRUE(box.isVisible());
        box.Button(mbOK)->click();
    });
    EXPECT_EQ(MessageDlgQOR(QStringLiteral("Aide"), mtInformation, TMsgDlgButtons{mbOK, mbHelp}, 57), mrOk);
    EXPECT_EQ(helpCalls, std::vector<int>{57});
}

TEST_F(MessageDialogWindowTest, ListBoxWithAndWithoutCheckBox) {
    const QStringList lines = {QStringLiteral("Prélèvement du 05/10 ?"), QStringLiteral("Deux échéances")};
    bool checked = true;
    whenShown([](TAideEscForm& box) {
        EXPECT_EQ(box.CheckBox(), nullptr);
        EXPECT_FALSE(box.Memo()->isEnabled());
        box.Button(mbOK)->click();
    });
    EXPECT_EQ(MessageDlgListeQOR(lines, mtInformation, mbOKOnly, 0, QString(), checked), mrOk);
    EXPECT_FALSE(checked);

    whenShown([&lines](TAideEscForm& box) {
        EXPECT_EQ(box.Memo()->toPlainText(), lines.join(QLatin1Char('\n')));  // shown unchanged
        EXPECT_EQ(box.width(), 600);
        ASSERT_NE(box.CheckBox(), nullptr);
        EXPECT_EQ(box.CheckBox()->text(), QStringLiteral("Ne plus afficher ce message pour ce prélèvement"));
        EXPECT_EQ(box.CheckBox()->y(), box.Buttons().back()->y() + 30);
        box.CheckBox()->setChecked(true);
        box.Button(mbOK)->click();
    });
    EXPECT_EQ(MessageDlgListeQOR(lines, mtInformation, mbOKOnly, 0,
                                 QStringLiteral("Ne plus afficher ce message pour ce prélèvement"), checked),
              mrOk);
    EXPECT_TRUE(checked);
}

// A message shown in the middle of a task under the hourglass is read with the normal cursor; the
// task's hourglass (and any cursor under it) is back once the message is answered.
TEST_F(MessageDialogWindowTest, AMessageUnderTheHourglassShowsTheNormalCursor) {
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<bool> pendant;
    const auto noter = [&pendant](TAideEscForm& box) {
        pendant.push_back(QApplication::overrideCursor() == nullptr);
        box.Button(mbOK)->click();
    };
    whenShown(noter);
    EXPECT_EQ(MessageDlgQOR(QStringLiteral("Extraction terminée."), mtInformation, mbOKOnly, 0), mrOk);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    bool checked = false;
    whenShown(noter);
    EXPECT_EQ(MessageDlgListeQOR({QStringLiteral("Une ligne")}, mtWarning, mbOKOnly, 0, QString(), checked), mrOk);
    EXPECT_EQ(pendant, (std::vector<bool>{true, true}));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
