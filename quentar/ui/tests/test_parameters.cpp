/*
 * Drives the parameter dialogs without a user, on a temporary installation whose files are read
 * back to check what was written. A fixture prepares the parameter set and replaces the message
 * boxes and questions by functions that record or answer at once. Tests open the main dialog from
 * it, act on its public widgets or methods, then compare the widgets, the recorded messages and
 * the file. The group question has no fixture: its test passes a function that plays the user.
 */
#include "quentar/ui/parameters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <sys/stat.h>

#include "quentar/base/testing/racine_essai.h"
#include "quentar/ui/dialogs.h"

using namespace qor::quentar;
using namespace qor::quentar::ui;
using qor::quentar::testing::RacineEssai;
using catalogue::TypeInstall;

namespace {

// A standalone workstation with two local disks, C: (the root) and D:, its parameter file on C:.
struct Essai {
    // Declared before param, which is built from its installation: members are constructed in the
    // order of declaration.
    RacineEssai r;
    TParamInstall param{r.installation};
    QStringList infos, erreurs;
    QString uniteChoisie = "D:";
    Boites boites;
    // The functions stored in boites capture this, so an Essai must stay at its address and
    // outlive the dialogs opened from it.
    Essai() {
        qputenv("QOR_SYSTEM_CONFIG_DIR", "/etc/qor");
        r.AjouterLocal("/mnt/d");
        const QString nomLong = "Programmes QOR";
        param.AjouterGroupe("QOR", &nomLong, 1);
        param.AjouterGroupe("OUTILS", nullptr, 2);
        param.sourceMdp = "1234567W";
        param.AjouterCode("1234567W");
        QDir().mkpath(r.installation.Resoudre("C:\\RevOzara\\KLV_Inst\\Param"));
        EXPECT_TRUE(param.Ecrire(CheminParametres("C:"))) << param.erreur.toStdString();
        // Messages are recorded instead of shown: a modal box would block the test while waiting
        // for a click.
        boites.information = [this](const QString& m) { infos << m; };
        boites.erreur = [this](const QString& m) { erreurs << m; };
        boites.question = [](const QString&) { return true; };
        boites.saisirCode = [] { return QString("7654321P"); };
        // Reads the member at call time, so a test can change the answer after construction.
        boites.choisirUnite = [this](TypeUnite, const QString&, const QString&) { return uniteChoisie; };
    }
    QByteArray Fichier(const QString& lecteur = "C:") const { return r.Lire(CheminParametres(lecteur)); }
    std::unique_ptr<TFormParamInstall> Ouvrir() {
        // The same set is passed as the one in use and as the file's, so a source changed in the
        // dialog is written with the file on OK.
        return std::make_unique<TFormParamInstall>(TypeInstall::Monoposte, param, param, boites);
    }
};

}  // namespace

TEST(QuentarParametres, LinuxPathsAreNormalised) {
    // Besides the ordinary path, the pairs cover empty input that stays empty, a missing leading
    // slash, outer blanks with doubled trailing slashes, and "/" alone, which must not be chopped
    // to nothing.
    const std::pair<const char*, const char*> cas[] = {
        {"\\Data\\Share\\", "/data/share"}, {"", ""}, {"data", "/data"}, {"  \\A\\b// ", "/a/b"}, {"/", "/"}};
    for (const auto& [entree, attendu] : cas) EXPECT_EQ(NormaliserCheminLinux(entree), attendu) << entree;
}

TEST(QuentarParametres, CodesAreAddedOnceAndDeletedWithTheSelectionMoving) {
    Essai e;
    auto d = e.Ouvrir();
    // Shown because isVisible is tested below; it would be false for a dialog that was never
    // opened.
    d->show();
    const QByteArray avant = e.Fichier();
    EXPECT_EQ(d->windowTitle(), "Paramètres d'installation sur ce poste autonome");
    EXPECT_FALSE(d->btnAjouterCode->isEnabled());
    d->nouveauCode->edit->setFocus();
    QTest::keyClicks(d->nouveauCode->edit, "7654321p");
    ASSERT_TRUE(d->btnAjouterCode->isEnabled());
    QTest::keyClick(d->nouveauCode->edit, Qt::Key_Return);
    // Enter adds the code and nothing else: the dialog stays, the file unwritten.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(e.Fichier(), avant);
    ASSERT_EQ(d->codes->count(), 2);
    EXPECT_TRUE(d->nouveauCode->edit->text().isEmpty());
    // This code is in the set from the start, so the click must select its row and inform, leaving
    // the count at 2.
    QTest::keyClicks(d->nouveauCode->edit, "1234567W");
    d->btnAjouterCode->click();
    EXPECT_EQ(d->codes->count(), 2);
    EXPECT_EQ(d->codes->currentItem()->text(), "1234567W");
    EXPECT_EQ(e.infos, QStringList{"Ce code figure déjà dans la liste"});
    // Row 1 is the last of the two: after the deletion the selection has to fall back from 1 to 0.
    d->codes->setCurrentRow(1);
    QTest::keyClick(d->codes, Qt::Key_Delete);
    ASSERT_EQ(d->codes->count(), 1);
    EXPECT_EQ(d->codes->currentRow(), 0);  // the new last
}

TEST(QuentarParametres, OkWritesTheGroupsUnitsAndCodesAndCancelWritesNothing) {
    Essai e;
    // The bytes from before the dialog: the cancelled changes of unit and source must leave the
    // file identical.
    const QByteArray avant = e.Fichier();
    {
        auto d = e.Ouvrir();
        ASSERT_EQ(d->groupes->count(), 1);  // OUTILS is not listed
        d->cadreGroupe->unite->setCurrentText("D:");
        // Called directly, it gets "7654321P" from the fixture's saisirCode, which differs from
        // the initial "1234567W" and so counts as a change.
        d->ModifierSource();
        EXPECT_EQ(d->source->text(), "7654321P");
        d->annuler->click();
    }
    EXPECT_EQ(e.Fichier(), avant);
    EXPECT_EQ(e.param.sourceMdp, "1234567W");  // the cancelled change is not kept for a later write
    {
        auto d = e.Ouvrir();
        d->cadreGroupe->unite->setCurrentText("D:");
        // The label follows the combo through its signal, with no call to Afficher.
        EXPECT_EQ(d->cadreGroupe->unc->text(), e.r.installation.CheminUNC("D:"));
        d->ModifierSource();
        QTest::keyClicks(d->nouveauCode->edit, "7654321P");
        d->btnAjouterCode->click();
        d->ok->click();
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    const QByteArray apres = e.Fichier();
    EXPECT_TRUE(apres.contains("SourceMDP=7654321P\r\n")) << apres.toStdString();
    EXPECT_TRUE(apres.contains("Groupe: QOR; Unite: D:\r\n")) << apres.toStdString();
    EXPECT_TRUE(apres.contains("7654321P")) << apres.toStdString();
}

TEST(QuentarParametres, AFileThatCannotBeWrittenIsToldAndTheDialogStays) {
    Essai e;
    const QString dossier = e.r.installation.Resoudre("C:\\RevOzara\\KLV_Inst\\Param");
    // Opened while the folder is still writable, so that only the write made by OK can fail.
    auto d = e.Ouvrir();
    ::chmod(QFile::encodeName(dossier).constData(), 0500);
    if (::access(QFile::encodeName(dossier + "/x").constData(), F_OK) == 0 || ::geteuid() == 0) {
        // root writes anywhere: the folder is replaced by a file instead
        ::chmod(QFile::encodeName(dossier).constData(), 0700);
        qor::quentar::SupprimerDossier(dossier);
        QFile f(dossier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    d->ok->click();
    ::chmod(QFile::encodeName(dossier).constData(), 0700);
    // accept was not called, so the result still has its initial value, which is not Accepted.
    EXPECT_NE(d->result(), QDialog::Accepted);
    ASSERT_EQ(e.erreurs.size(), 1);
    EXPECT_TRUE(e.erreurs[0].startsWith("Le fichier de paramètres n'a pas pu être enregistré :"));
}

TEST(QuentarParametres, TheFileMovesToAnotherDiskUnlessInstallationsReferToIt) {
    Essai e;
    // Placed two folders below KLV_Inst to show that the search goes into subfolders. Only the
    // .zip name counts; the content is not read.
    e.r.Ecrire("C:\\ZuvErov\\KLV_Inst\\UnInstal\\Monopost\\Ledrin.zip", "PK");
    {
        auto d = e.Ouvrir();
        d->btnDeplacer->click();
        EXPECT_EQ(e.infos, QStringList{"Cette opération n'est pas possible,\r\ndes installations faisant référence à ce fichier ont déjà été effectuées"});
        EXPECT_FALSE(e.r.Existe(CheminParametres("D:")));
    }
    // Only the archive goes and its folders stay: empty folders do not prevent the move.
    QFile::remove(e.r.installation.Resoudre("C:\\ZuvErov\\KLV_Inst\\UnInstal\\Monopost\\Ledrin.zip"));
    const QByteArray avant = e.Fichier();
    auto d = e.Ouvrir();
    d->btnDeplacer->click();
    // The moved file must be the same byte for byte, the old folder gone and the new unit
    // recorded, since the three steps are separate in DeplacerFichier.
    EXPECT_EQ(e.Fichier("D:"), avant);
    EXPECT_FALSE(e.r.Existe("C:\\RevOzara\\KLV_Inst"));
    EXPECT_EQ(LireUniteEnregistree(e.r.installation, kUniteLocale), "D:");
    EXPECT_TRUE(d->lecteurFichier->text().endsWith("D:"));
}

TEST(QuentarParametres, AGroupQuestionWithOneUnitAsksNothing) {
    RacineEssai r;
    TParamInstall p(r.installation);
    p.AjouterGroupe("QOR", nullptr, 1);
    // Counts the calls of the scripted dialog: with a single unit the function must choose it
    // without opening one.
    int demandes = 0;
    ASSERT_TRUE(DemanderUniteGroupe(r.installation, p, *p.ChercherGroupe("QOR"), TypeInstall::Monoposte, nullptr,
                                    [&](TFormParamGroupe&) { ++demandes; }));
    EXPECT_EQ(demandes, 0);
    EXPECT_EQ(p.ChercherGroupe("QOR")->unite, "C:");
    r.AjouterLocal("/mnt/d");
    QString message, proposee;
    // The first part has set "C:"; it is cleared so that the proposal seen next comes from the
    // preselection and not from the group.
    p.ChercherGroupe("QOR")->unite.clear();
    // Admin is used here to show that this type is also offered local disks, hence "locale" in the
    // expected message.
    ASSERT_TRUE(DemanderUniteGroupe(r.installation, p, *p.ChercherGroupe("QOR"), TypeInstall::Admin, nullptr,
                                    [&](TFormParamGroupe& d) {
                                        message = d.lbMessage->text();
                                        // Read before the script chooses, so it holds the unit
                                        // proposed on opening.
                                        proposee = d.UniteChoisie();
                                        d.cadreGroupe->unite->setCurrentIndex(d.cadreGroupe->unite->findText("D:"));
                                        // The click runs accept, which sets the result even though
                                        // exec was not called; DemanderUniteGroupe then reads it
                                        // as a normal acceptance.
                                        d.ok->click();
                                    }));
    EXPECT_EQ(message, "Sur quelle unité locale souhaitez-vous installer les applications du groupe \"QOR\" ?");
    EXPECT_EQ(proposee, "C:");
    EXPECT_EQ(p.ChercherGroupe("QOR")->unite, "D:");
}

int main(int argc, char** argv) {
    // Widgets need an existing QApplication, so the tests have their own main, which creates it
    // before any of them runs.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
