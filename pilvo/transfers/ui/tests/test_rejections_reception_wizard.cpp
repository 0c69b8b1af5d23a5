// "Réception des rejets du comptable" as a user drives it over the real mandating run's slip: the
// folder page refusing a set of another establishment, the view of the rejections, the Edition whose
// preview closed without printing leaves base and set unchanged and can be pressed again, then the
// printed documents committing the reception and enabling Terminer only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>

#include "framework/data_module.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/dialog_runner.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/expenses/mandating/tests/mandating_fixture.h"
#include "pilvo/transfers/ui/rejections_reception_wizard.h"
#include "pilvo/transfers/ui/tests/rejections_set.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::transfers;
using namespace mandating_test;
using rejections_test::Deposer;

namespace {

void app() { qor::testing::EnsureApplication("test_rejections_reception_wizard"); }

class AssistantRejets : public ::testing::Test {
  protected:
    // Leaves a mandate made from liquidation 5401 for the rejection set to refer to. The print
    // settings are not set here, because the Edition test chooses itself between a closed preview
    // and a printed one.
    void SetUp() override {
        app();
        CreerBudget();
        Ajouter({.id = 5401, .numero = 1, .lignes = {{1, "100"}}});
        state = std::make_unique<qor::testing::ProgramState>();
        mandating::TdmMandatement m(*state->dm, state->Context());
        ASSERT_EQ(m.Mandater(QDate(2024, 1, 1), QDate(2024, 3, 15)).issue, mandating::TIssueMandatement::Cree);
        SetExecuteurDialogue([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    }
    // Undoes the settings that outlive the fixture, including the dialogue executor that a test
    // may have replaced by one holding references to its own local variables.
    void TearDown() override {
        SetExecuteurDialogue({});
        report::setHeadless(std::nullopt);
        state.reset();
    }
    long long Compte(const char* sql) { return db::ScalarInteger(Base(), QString::fromLatin1(sql)); }

    std::unique_ptr<qor::testing::ProgramState> state;
    QTemporaryDir dossier, impressions;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(AssistantRejets, RefusesAnotherEstablishmentsSet) {
    // The set names establishment 0750002B while the program runs for 0750001A.
    Deposer(*state, dossier.path(), QStringLiteral("0750002B"));
    TfrmAssistRecepRejets w;
    w.edDossier->setText(dossier.path());
    w.btNextClick();
    // The refusal keeps the wizard on its first page, so the rejections of the other establishment
    // are not reached.
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
    EXPECT_EQ(box.Last().text, QStringLiteral("Le transfert ne concerne pas cet établissement."));
}

TEST_F(AssistantRejets, EditionCommitsOnlyOncePrinted) {
    Deposer(*state, dossier.path(), QStringLiteral("0750001A"));
    TfrmAssistRecepRejets w;
    w.edDossier->setText(dossier.path());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    // The second page repeats the folder chosen on the first.
    EXPECT_EQ(w.edDossier2->text(), dossier.path());
    w.btVisualisationClick();
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    // Terminer stays closed until a reception has been committed; reaching the Edition page is not
    // enough.
    EXPECT_FALSE(w.btEnd->isEnabled());

    // The preview closed without printing.
    report::setHeadless(report::HeadlessSettings{impressions.path(), false});
    w.btEditionClick();
    EXPECT_EQ(w.Resultat().issue, TIssueReceptionRejets::NonImprimee);
    EXPECT_FALSE(w.btEnd->isEnabled());
    EXPECT_TRUE(w.btEdition->isEnabled());
    // Nothing may remain of the attempt: no reception, no rejection slip, no liquidation tied to a
    // rejection.
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'RJ'"), 0);
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE = 'JL'"), 0);
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM LIQUIDATIONS WHERE REJET_ID IS NOT NULL"), 0);

    // Printed: the reception is committed, the documents are in the folder, Terminer only.
    report::setHeadless(report::HeadlessSettings{impressions.path(), true});
    // Pressed again in the same window without going back: the set read earlier must still be
    // usable after the first attempt.
    w.btEditionClick();
    ASSERT_EQ(w.Resultat().issue, TIssueReceptionRejets::Receptionnee) << w.Resultat().message.toStdString();
    EXPECT_TRUE(w.btEnd->isEnabled());
    // Once the reception is committed, neither Edition nor Previous is available, so the same set
    // cannot be received twice from this window.
    EXPECT_FALSE(w.btEdition->isEnabled());
    EXPECT_FALSE(w.btPrevious->isEnabled());
    // Number 1 shows that the attempt closed without printing used up no number, for the reception
    // as for the slip on the next line.
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'RJ' AND NUMERO = 1"), 1);
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE = 'JL' AND NUMERO = 1"), 1);
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM LIQUIDATIONS WHERE LIQUIDATION_ID = 5401 AND REJET_ID IS NOT NULL"), 1);
    EXPECT_FALSE(QDir(impressions.path()).entryList(QDir::Files).isEmpty());
    w.btEndClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 3);
}

// "Visualisation" shows each rejection with its amount in the amount format and the labels of its
// reason and origin, not their codes.
TEST_F(AssistantRejets, TheViewerShowsLabelsAndTheAmountFormat) {
    // REPLACE inserts the reason or overwrites the one already there, so the label is known
    // whatever the table held before.
    Base().Execute(QStringLiteral("REPLACE INTO MOTIFS_REJETS (MOTIF_REJET_ID, LIBELLE) VALUES ('I', 'Imputation Incorrecte')"));
    Deposer(*state, dossier.path(), QStringLiteral("0750001A"));
    TfrmAssistRecepRejets w;
    w.edDossier->setText(dossier.path());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    QStringList vu;
    QString titre;
    // Replaces the executor from SetUp and reads the dialog while it is open. `titre` and `vu` are
    // captured by reference, so the click must happen before they go out of scope.
    SetExecuteurDialogue([&](QDialog& d) {
        titre = d.windowTitle();
        // Copies the first row, the only rejection of the set. If the dialog held no table, `vu`
        // would stay empty and the comparison below would fail.
        if (auto* g = d.findChild<QTableWidget*>())
            for (int c = 0; c < g->columnCount(); ++c) vu << g->item(0, c)->text();
        return static_cast<int>(QDialog::Accepted);
    });
    w.btVisualisationClick();
    EXPECT_EQ(titre, QStringLiteral("Visualisation des Rejets à réceptionner"));
    EXPECT_EQ(vu, QStringList({"AP", "6068", TdmModeleModule::FormatMontant(M("100")), "BORDEREAU   12 MANDAT   345",
                               "Imputation Incorrecte", "Liquidation interne"}));
}
