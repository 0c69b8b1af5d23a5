// The suite's file dialogs open where the user keeps their files: their documents folder at first,
// never the folder the program was started from, then the folder they chose last.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "framework/ui/file_dialogs.h"
#include "framework/ui/tests/support_application.h"
#include "platform/file/start_folder.h"

using namespace qor;

namespace {

// Runs `agir` on the next file dialog once it is shown.
void QuandDialogue(std::function<void(QFileDialog&)> agir) {
    QTimer::singleShot(0, [agir = std::move(agir)] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                agir(*d);
                return;
            }
        ADD_FAILURE() << "no file dialog shown";
    });
}

class DialoguesFichiers : public ::testing::Test {
  protected:
    QTemporaryDir maison, ailleurs, lancement;
    QByteArray home, xdg;
    QString courant;
    static void SetUpTestSuite() { qor::testing::EnsureApplication(); }
    void SetUp() override {
        home = qgetenv("HOME");
        xdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", maison.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(maison.path()).filePath(QStringLiteral(".config")).toUtf8());
        QDir(maison.path()).mkpath(QStringLiteral("Documents"));
        courant = QDir::currentPath();
        QDir::setCurrent(lancement.path());  // the program's start folder
        file::OublierDossier();
    }
    void TearDown() override {
        QDir::setCurrent(courant);
        qputenv("HOME", home);
        if (xdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg);
        file::OublierDossier();
    }
    QString documents() const { return QDir(maison.path()).filePath(QStringLiteral("Documents")); }
};

}  // namespace

TEST_F(DialoguesFichiers, OpenInTheDocumentsFolderThenWhereTheUserChoseLast) {
    QString vu;
    QuandDialogue([&](QFileDialog& d) {
        vu = d.directory().absolutePath();
        d.reject();
    });
    EXPECT_TRUE(ChoisirFichierEnregistrement(nullptr, QStringLiteral("Enregistrer"), QStringLiteral("balance.dbf"),
                                             QStringLiteral("fichier DBASE (*.dbf)"), QStringLiteral("dbf"))
                    .isEmpty());
    EXPECT_EQ(vu, documents());
    EXPECT_NE(vu, lancement.path());

    // The user saves elsewhere: the next dialogs, of any kind, open there.
    const QString choisi = QDir(ailleurs.path()).filePath(QStringLiteral("balance.dbf"));
    QuandDialogue([&](QFileDialog& d) {
        d.selectFile(choisi);
        static_cast<QDialog&>(d).accept();  // as the dialog's button does
    });
    EXPECT_EQ(ChoisirFichierEnregistrement(nullptr, QStringLiteral("Enregistrer"), QStringLiteral("balance.dbf"),
                                           QStringLiteral("fichier DBASE (*.dbf)"), QStringLiteral("dbf")),
              choisi);
    for (int genre = 0; genre < 2; ++genre) {
        vu.clear();
        QuandDialogue([&](QFileDialog& d) {
            vu = d.directory().absolutePath();
            d.reject();
        });
        if (genre == 0)
            ChoisirFichierOuverture(nullptr, QStringLiteral("Ouvrir"), QString(), QStringLiteral("*.xml"));
        else
            ChoisirDossier(nullptr, QStringLiteral("Dossier"), QStringLiteral("."));
        EXPECT_EQ(vu, ailleurs.path()) << genre;
    }

    // An absolute path whose folder exists is where its dialog opens.
    QuandDialogue([&](QFileDialog& d) {
        vu = d.directory().absolutePath();
        d.reject();
    });
    ChoisirDossier(nullptr, QStringLiteral("Dossier"), documents());
    EXPECT_EQ(vu, documents());
}
