// Where the file dialogs open: the documents folder at first (never the folder the program was
// started from), the folder chosen last afterwards, an absolute proposal's own folder when it exists.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/file/start_folder.h"

using namespace qor::file;

namespace {

// A home of its own with a documents folder, and a start folder that is neither.
class DossierDepartFichiers : public ::testing::Test {
  protected:
    QTemporaryDir maison, ailleurs, lancement;
    QByteArray home, xdg;
    QString courant;
    void SetUp() override {
        home = qgetenv("HOME");
        xdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", maison.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(maison.path()).filePath(QStringLiteral(".config")).toUtf8());
        QDir(maison.path()).mkpath(QStringLiteral("Documents"));
        courant = QDir::currentPath();
        QDir::setCurrent(lancement.path());
        OublierDossier();
    }
    void TearDown() override {
        QDir::setCurrent(courant);
        qputenv("HOME", home);
        if (xdg.isNull()) qunsetenv("XDG_CONFIG_HOME"); else qputenv("XDG_CONFIG_HOME", xdg);
        OublierDossier();
    }
    QString documents() const { return QDir(maison.path()).filePath(QStringLiteral("Documents")); }
};

}  // namespace

TEST_F(DossierDepartFichiers, DocumentsFirstThenTheFolderChosenLast) {
    EXPECT_EQ(DossierDepart(), documents());
    EXPECT_EQ(DossierDepart(QStringLiteral("balance.dbf")), documents());  // a bare name: not the start folder
    EXPECT_EQ(CheminPropose(QStringLiteral("Brouillard.pdf")), QDir(documents()).filePath("Brouillard.pdf"));
    EXPECT_EQ(CheminPropose(QString()), documents());

    RetenirDossier(QDir(ailleurs.path()).filePath(QStringLiteral("journal.pdf")));  // a file to be written
    EXPECT_EQ(DossierDepart(), ailleurs.path());
    EXPECT_EQ(CheminPropose(QStringLiteral("rapport.pdf")), QDir(ailleurs.path()).filePath("rapport.pdf"));
    RetenirDossier(documents());  // a folder chosen as such
    EXPECT_EQ(DossierDepart(), documents());
    RetenirDossier(QString());
    EXPECT_EQ(DossierDepart(), documents());
}

TEST_F(DossierDepartFichiers, AnAbsoluteProposalKeepsItsFolderWhenItExists) {
    const QString chemin = QDir(ailleurs.path()).filePath(QStringLiteral("extraction.xml"));
    EXPECT_EQ(DossierDepart(chemin), ailleurs.path());
    EXPECT_EQ(CheminPropose(chemin), chemin);
    EXPECT_EQ(DossierDepart(ailleurs.path()), ailleurs.path());
    // A folder that is gone: the usual start folder, and the name alone is kept.
    const QString perdu = QDir(ailleurs.path()).filePath(QStringLiteral("parti/extraction.xml"));
    EXPECT_EQ(DossierDepart(perdu), documents());
    EXPECT_EQ(CheminPropose(perdu), QDir(documents()).filePath("extraction.xml"));
    // Without a documents folder, the home folder.
    QDir(documents()).removeRecursively();
    EXPECT_EQ(DossierDepart(), maison.path());
}
