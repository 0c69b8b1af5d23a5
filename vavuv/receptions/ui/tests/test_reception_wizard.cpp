// "Réception habilitation" as the régisseur drives it: a folder without the set is refused and the
// wizard stays on its first page, the proposed folder of a shared base holds the set, "Terminer"
// receives it and the current cash office takes the authorisation's type.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "vavuv/receptions/tests/support_jeux.h"
#include "vavuv/receptions/ui/reception_wizard.h"

using namespace regies_test;
using qor::vavuv::receptions::TfrmAssistRecepHabilitation;

namespace {

QApplication& app() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QApplication a(argc, argv);
    return a;
}

}  // namespace

TEST(AssistantHabilitation, ARefusedFolderStaysThenTheProposedFolderIsReceived) {
    app();
    setCurrentProgram(qor::vavuv::Program());
    QTemporaryDir temp, racine, vide;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    ViderRegies();
    CreerRegie();
    Sql("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, SEPA) VALUES (1, 2018, 'O')");
    // The cash office's standard folder under the transfer root, found through its authorisation.
    Sql("INSERT IGNORE INTO REGISSEURS (REGISSEUR_ID, NOM, GRADE) VALUES (993501, 'M. TESTEUR', 'Adjoint')");
    Sql(QStringLiteral("INSERT IGNORE INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                       "REGISSEUR_ID, NUMERO) VALUES (993501, '%1', 'RRA', 993501, 7)").arg(kEtab));
    const QString standard = racine.path() + QStringLiteral("/TRANSF/") + kEtab + QStringLiteral("/VAVUV7/HABILREG/");
    QDir().mkpath(standard);
    Jeu j;
    j.sepa = Texte("SELECT SEPA FROM CONSTANTES").left(1);
    Zipper(j, standard, NomZip(7));

    Poste poste;
    qor::SetDmMain(poste.dm.get());
    qor::AnneeExercice = 2018;
    qor::DateTravail = QDate(2018, 6, 15);
    qor::RepTransfert = racine.path();
    RegieCourante() = Regie();
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
    {
        TfrmAssistRecepHabilitation w;
        EXPECT_EQ(QDir(w.edDossierReception->text()).canonicalPath(), QDir(standard).canonicalPath());
        const QString propose = w.edDossierReception->text();
        w.edDossierReception->setText(vide.path());
        w.btNextClick();
        EXPECT_EQ(w.pcReception->currentIndex(), 0);
        ASSERT_FALSE(box.Messages().empty());
        EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Le fichier de transfert est introuvable en "))) << qPrintable(box.Last().text);
        w.edDossierReception->setText(propose);
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 1) << qPrintable(box.Last().text);
        w.btEndClick();
        EXPECT_EQ(w.pcReception->currentIndex(), 2) << qPrintable(box.Last().text);
    }
    EXPECT_EQ(RegieCourante().NUMERO, 7);
    EXPECT_EQ(TdmRegies(*poste.dm, Contexte()).selectTypeHabilVavuv(kRegie).type, 2);
    // Nothing of the set stays in the work folder once the wizard is gone.
    EXPECT_TRUE(QDir(poste.dm->GetRepTransfertTemp()).entryList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}).isEmpty());
    qor::testing::ExpectBooksBalanced(Base());
    RegieCourante() = TVavuv();
    qor::SetDmMain(nullptr);
    Sql("DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = 993501");
    Sql("DELETE FROM REGISSEURS WHERE REGISSEUR_ID = 993501");
    ViderRegies();
}

// A base that cannot take the reception (another workstation holds the cash office past the wait):
// "Terminer" tells it in the program's words, the wizard stays on its page and nothing is written.
TEST(AssistantHabilitation, ABaseThatCannotTakeTheReceptionIsToldInTheProgramsWords) {
    app();
    setCurrentProgram(qor::vavuv::Program());
    QTemporaryDir temp, dossier;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    ViderRegies();
    CreerRegie();
    Sql("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, SEPA) VALUES (1, 2018, 'O')");
    Jeu j;
    j.sepa = Texte("SELECT SEPA FROM CONSTANTES").left(1);
    Zipper(j, dossier.path(), NomZip(7));

    Poste poste;
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    qor::SetDmMain(poste.dm.get());
    qor::AnneeExercice = 2018;
    qor::DateTravail = QDate(2018, 6, 15);
    RegieCourante() = Regie();
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
    {
        TfrmAssistRecepHabilitation w;
        w.edDossierReception->setText(dossier.path());
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 1) << qPrintable(box.Last().text);
        Poste autre;
        autre.dm->MyConnection().Execute(QStringLiteral("START TRANSACTION"));
        autre.dm->MyConnection().Execute(QStringLiteral("SELECT * FROM REGIES WHERE VAVUV_ID = %1 FOR UPDATE").arg(kRegie));
        w.btEndClick();
        autre.dm->MyConnection().Execute(QStringLiteral("ROLLBACK"));
        EXPECT_EQ(w.pcReception->currentIndex(), 1);
        ASSERT_FALSE(box.Messages().empty());
        EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Erreur lors de la réception de la régie !\r")))
            << qPrintable(box.Last().text);
        EXPECT_TRUE(box.Last().text.endsWith(QStringLiteral("\nTransaction non effectuée"))) << qPrintable(box.Last().text);
        EXPECT_FALSE(box.Last().text.contains(QStringLiteral("Lock wait"))) << qPrintable(box.Last().text);
    }
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 0);
    RegieCourante() = TVavuv();
    qor::SetDmMain(nullptr);
    ViderRegies();
}
