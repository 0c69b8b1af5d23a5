// The utility wizards driven as the administrator would: the reintegration (a GRETA refused, a
// receipt check keeping the user on the page, the list to print before going on, the run), the
// deletion of a financial statement (another connection keeps the user on the page), the link (a
// diskette refused on its page) and the survey's folder page.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "platform/db/statement.h"
#include "torvane/shell/tests/support_administration.h"
#include "torvane/wizards/ui/utility_wizards.h"
#include "torvane/wizards/ui/wizard_pages.h"

using namespace qor;
using namespace qor::torvane::wizards;

namespace {

// The data describe one principal establishment, 0760040P, which supports two others: the annex
// 0760041S, which can be reintegrated, and 0760042G, which the wizard must refuse. Each of the two
// has one receivable. scope is declared after messages and so is destroyed before it.
class Assistants : public ::testing::Test {
protected:
    ScriptedMessageDialog messages;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<qor::torvane::testing::Poste> poste;
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv for as long as it lives, so they are
        // static. The application is created once and not deleted, since later tests of the
        // process use it too.
        static int argc = 1;
        static char nom[] = "test_utility_wizards";
        static char* argv[] = {nom, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    void SetUp() override {
        scope = std::make_unique<ScopedMessageDialog>(messages);
        poste = std::make_unique<qor::torvane::testing::Poste>();
        // The wizards take their data module from dmMain() in their constructors, so it must be
        // set before a test builds one.
        SetDmMain(poste->dm.get());
        sql("SET SESSION foreign_key_checks = 0");
        for (const char* t : {"VERSIONS_CREANCES", "CREANCES", "RECEPTIONS", "ENCAISSEMENTS_COMPTABLES", "SACD_SUPPORTS",
                              "COMPTES_FINANCIERS"})
            sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        sql("DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID LIKE '07600%'");
        sql("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, LETTRE_ENCAISSEMENTS, "
            "TYPE_STRUCTURE) VALUES ('0760040P', 9740, 'LYCEE PRINCIPAL', 'O', 'O', 'B', 1), "
            "('0760041S', 9741, 'ANNEXE SACD', 'O', 'O', 'A', 3), ('0760042G', 9742, 'GRETA', 'O', 'O', 'G', 3)");
        // These links are what lets the wizard find the principal budget from the annex chosen;
        // the first one yields the 0760040P shown in edSupport.
        sql("INSERT INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID) VALUES ('0760041S', '0760040P'), ('0760042G', '0760040P')");
        sql("INSERT INTO CREANCES (CREANCE_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, EXERCICE) VALUES "
            "(1, '0760042G', '17CG400000010', '4', 2017), (2, '0760041S', '18CA200000020', '2', 2018)");
        sql("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, MONTANT_TOTAL, NO_VERSION) VALUES (1, 1, 10, 1), "
            "(2, 2, 10, 1)");
        sql("SET SESSION foreign_key_checks = 1");
    }
    // Resets the global before the fixture destroys poste, the owner of the module.
    void TearDown() override { SetDmMain(nullptr); }
    void sql(const QString& s) { poste->conn().Execute(s); }
};

}  // namespace

TEST_F(Assistants, Reintegration) {
    TfrmAssistReIntegBA w;
    w.btNextClick();
    ASSERT_TRUE(pages::Choisir(w.cbEtablissement, "0760042G"));
    // Choosing the GRETA shows the notice and blocks the button; choosing the annex right after
    // must undo both, which proves that the page is recomputed at each change.
    EXPECT_TRUE(w.lbGreta->isVisibleTo(&w));
    EXPECT_FALSE(w.btNext->isEnabled());
    ASSERT_TRUE(pages::Choisir(w.cbEtablissement, "0760041S"));
    EXPECT_FALSE(w.lbGreta->isVisibleTo(&w));
    EXPECT_EQ(w.edSupport->text(), "0760040P - LYCEE PRINCIPAL");
    ASSERT_TRUE(w.btNext->isEnabled());
    // A receipt entered for the annex keeps the user on the page.
    sql("SET SESSION foreign_key_checks = 0");
    // The receipt carries a slip number, 4, so ControlePage stops at its test for edited slips,
    // which comes before the more general test for receipts.
    sql("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, MONTANT, COMPTE_CG_ID, "
        "NUMERO_BORDEREAU) VALUES (1, 1, 9741, 3, 1, 4)");
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReIntegBA::kSelection);
    EXPECT_TRUE(messages.Last().text.contains("bordereaux d'encaissements ont déjà été édités"));
    // With the row gone, the same click passes: the checks query the database again on each
    // attempt and keep no earlier refusal.
    sql("DELETE FROM ENCAISSEMENTS_COMPTABLES");
    sql("SET SESSION foreign_key_checks = 1");
    // This year's receivable stays: its list must be printed before going on.
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistReIntegBA::kNonTransferees);
    EXPECT_FALSE(w.btNext->isEnabled());
    // Replaces the function that runs dialogs by one that returns at once, as if the preview had
    // been closed without printing. The former function is put back straight after the click.
    const auto avant = SetExecuteurDialogue([](QDialog&) { return int(QDialog::Rejected); });
    w.BtnEditer->click();
    SetExecuteurDialogue(avant);
    // Opening the preview is not enough: the handler reads ListeImprimee after the dialog closes,
    // and it is still false.
    EXPECT_FALSE(w.btNext->isEnabled());
    QTemporaryDir d;
    // Printing the report directly sets ListeImprimee but does not pass through the button's
    // handler, so btNext is not refreshed. The next step still works because btNextClick is called
    // as a method and ControlePage reads the flag itself.
    w.Module().ImprimerCreancesNonTransferees().printToPdf(d.filePath("liste.pdf"));
    ASSERT_TRUE(w.Module().ListeImprimee);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistReIntegBA::kConfirmation);
    w.btEndClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReIntegBA::kFin);
    EXPECT_EQ(w.lbFin->text(), "Réintégration du B.A. au sein du B.P. correctement effectuée.");
    // N here shows that the run closed the annex's general accounting, beyond the message on the
    // last page.
    EXPECT_EQ(poste->text("SELECT COMPTA_GENE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0760041S'"), "N");
}

TEST_F(Assistants, SuppressionRefuseeQuandUnAutreTravaille) {
    sql("INSERT INTO COMPTES_FINANCIERS (COMPTE_FINANCIER_ID, ETABLISSEMENT_ID) VALUES (1, '0760040P')");
    TfrmAssistantSuppCompteFin w;
    w.btNextClick();
    ASSERT_TRUE(pages::Choisir(w.cbEtablissement, "0760040P"));
    {
        // A second station opens its own connection, which lasts until the end of this block. Once
        // it is destroyed, the same click on the same wizard goes through.
        qor::torvane::testing::Poste autre;
        w.btNextClick();
        EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistantSuppCompteFin::kSelection);
        EXPECT_TRUE(messages.Last().text.startsWith("Un ou plusieurs utilisateurs sont connectés"));
    }
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistantSuppCompteFin::kConfirmation);
    // What is deleted shows, read only, before and after the deletion.
    const QString choisi = "0760040P - " + w.cbEtablissement->GetSelectedLibelle().trimmed();
    // Without this check an empty label would go unnoticed, as choisi would then be built from the
    // same empty text as the field.
    EXPECT_FALSE(w.cbEtablissement->GetSelectedLibelle().trimmed().isEmpty());
    EXPECT_EQ(w.edEtabConfirmation->text(), choisi);
    EXPECT_TRUE(w.edEtabConfirmation->isReadOnly());
    w.btEndClick();
    EXPECT_EQ(w.lbFin->text(), "La suppression du compte financier est terminée.");
    EXPECT_EQ(w.edEtabFin->text(), choisi);
    EXPECT_TRUE(w.edEtabFin->isReadOnly());
    EXPECT_EQ(poste->text("SELECT COUNT(*) FROM COMPTES_FINANCIERS"), "0");
}

// A failed step of the deletion and any other failure (here at the commit) each say so on the last
// page, and nothing is deleted.
TEST_F(Assistants, SuppressionEnEchecLeDitSurLaDernierePage) {
    // Pairs a failure to raise during the deletion with the sentence expected on the last page.
    struct Cas {
        std::function<void()> echec;
        QString texte;
    };
    const std::vector<Cas> cas{
        {[] { throw EDBRemonter(QStringLiteral("étape")); }, "La suppression du compte financier n'a pas été effectuée."},
        {[] { throw std::runtime_error("validation refusée"); }, "La suppression n'a pas été effectuée."},
    };
    sql("INSERT INTO COMPTES_FINANCIERS (COMPTE_FINANCIER_ID, ETABLISSEMENT_ID) VALUES (1, '0760040P')");
    // Each failure gets a fresh wizard. The count of 1 at the end proves that the row survived,
    // and the next turn needs that row as well.
    for (const Cas& c : cas) {
        TfrmAssistantSuppCompteFin w;
        w.btNextClick();
        ASSERT_TRUE(pages::Choisir(w.cbEtablissement, "0760040P"));
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistantSuppCompteFin::kConfirmation);
        // The hook is called inside the deletion, so the exception reaches the handlers of
        // Executer the way a real one would.
        w.Module().avantValidation = c.echec;
        w.btEndClick();
        EXPECT_EQ(w.lbFin->text(), c.texte);
        EXPECT_EQ(poste->text("SELECT COUNT(*) FROM COMPTES_FINANCIERS"), "1");
    }
}

TEST_F(Assistants, LiaisonRefuseLesDisquettes) {
    sql("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'N' WHERE ETABLISSEMENT_ID = '0760040P'");
    // Passing parameters explicitly, even default ones, stops the constructor from reading those
    // of the installation.
    TfrmAssistantLiaisonVureWin w(nullptr, ParametresLiaison{});
    w.btNextClick();
    // Neither radio button is checked yet, so there is no direction to follow.
    EXPECT_FALSE(w.btNext->isEnabled());
    w.rbExport->setChecked(true);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistantLiaisonVureWin::kExport);
    ASSERT_TRUE(pages::Choisir(w.cbEtablissementExport, "0760040P"));
    // The diskette test comes first in ControlePage, so this path is refused before the folder is
    // looked up or offered for creation.
    w.edDossierTransfertExtr->setText("A:\\");
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistantLiaisonVureWin::kExport);
    EXPECT_TRUE(messages.Last().text.startsWith("Les disquettes ne sont pas prises en charge"));
    // The current year's base cannot be exported: the page keeps the user.
    QTemporaryDir d;
    // This folder exists, so no question is asked and the check reaches the accounting year.
    w.edDossierTransfertExtr->setText(d.path());
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistantLiaisonVureWin::kExport);
    EXPECT_EQ(messages.Last().text, "Exportation annulée, vous devez être en exercice antérieur !");
}

TEST_F(Assistants, EnqueteDossier) {
    TfrmAssistEnquete w;
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistEnquete::kDossier);
    EXPECT_TRUE(w.edRepertoire->text().endsWith("ENQUETE/"));
    w.edRepertoire->clear();
    EXPECT_FALSE(w.btNext->isEnabled());
    QTemporaryDir d;
    // A path that does not exist yet, inside a folder removed with d, so that the question about
    // creating it is raised.
    const QString absent = d.filePath("nouveau");
    w.edRepertoire->setText(absent);
    // The dialog's answer has to be queued before the click that opens it. No keeps the user on
    // the folder page; the Yes queued next lets the same click go on.
    messages.QueueAnswer(mrNo);
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistEnquete::kDossier);
    messages.QueueAnswer(mrYes);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistEnquete::kConfirmation);
    // ControlePage merely obtains the agreement; the folder is created on entering the
    // confirmation page.
    EXPECT_TRUE(QDir(absent).exists());
    // The confirmation shows the folder chosen, with its final separator, and does not let it change.
    EXPECT_EQ(w.edRepertoireConfirmation->text(), absent + "/");
    EXPECT_TRUE(w.edRepertoireConfirmation->isReadOnly());
    EXPECT_TRUE(w.edRepertoireConfirmation->isVisibleTo(&w));
    // Checks that the field sits on the page now displayed, which isVisibleTo on the window does
    // not say by itself.
    EXPECT_EQ(w.edRepertoireConfirmation->parentWidget(), w.pcReception->currentWidget());
}
