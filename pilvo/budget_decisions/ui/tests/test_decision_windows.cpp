// The decision entry windows on the base: the line dialog stays open on a refused line and closes
// on a saved one; the entry window opens with its kind's flag, commits an operation added through
// its dialog and rolls back a cancelled one, and gives the flag back when it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"
#include "pilvo/budget_decisions/ui/decision_entry_window.h"
#include "pilvo/budget_decisions/ui/line_dialog.h"
#include "pilvo/budget_decisions/ui/operation_dialog.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_decision_windows";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class Fenetres : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        CreerBudget(c());
    }
    void TearDown() override {
        if (state->dm->InTransaction()) state->dm->Rollback();
        state.reset();
    }
    db::Connection& c() { return state->dm->MyConnection(); }
    std::int64_t entier(const char* sql) { return db::ScalarInteger(c(), QString::fromLatin1(sql)); }
    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

TEST_F(Fenetres, TheLineDialogStaysOpenOnARefusedLineAndClosesOnASavedOne) {
    TdmSaisieDBM session(*state->dm, state->Context(), 1);
    const auto codes = ChargerCodes(c(), kEtab, 1, 1, false);
    const TCodeOperation* code33 = nullptr;
    for (const auto& k : codes)
        if (k.CodeOperationID == 33) code33 = &k;
    ASSERT_NE(code33, nullptr);
    session.CommencerOperation();
    TSaisieOperationDBM op(session, 0, -1);
    op.SetCode(code33);
    op.SetChoix(1);
    op.Reference = QStringLiteral("Virement");
    ASSERT_TRUE(op.PreparerAjout());
    op.RafraichirLignes();
    TDBMLigne ligne(session.Modele().tqEmettrices, 1, 0, op.OperationId());
    TfrmDetailLigneDBM d(session, *code33, 0, ligne, false);
    EXPECT_EQ(d.windowTitle(), "Création d'une ligne émettrice de DBM de type 33");
    EXPECT_EQ(d.edNumero->text(), "1");
    EXPECT_FALSE(d.btOK->isEnabled());
    ASSERT_TRUE(d.Panel().ChoisirCode(d.Panel().Service, QStringLiteral("AP")));
    ASSERT_TRUE(d.Panel().ChoisirCode(d.Panel().Domaine, QStringLiteral("PEDA")));
    ASSERT_TRUE(d.Panel().ChoisirCode(d.Panel().Activite, QStringLiteral("13LAB")));
    d.edMontant->setText(QStringLiteral("950"));
    EXPECT_TRUE(d.btOK->isEnabled());
    d.btOKClick();
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages().back().text, "Le montant saisi est supérieur au montant disponible.");
    EXPECT_EQ(entier("SELECT COUNT(*) FROM LIGNES_OPERATIONS"), 0);
    d.edMontant->setText(QStringLiteral("100"));
    d.btOKClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM LIGNES_OPERATIONS WHERE IMPUTATION_ID = 1 AND NUMERO = 1"), 1);
    session.AnnulerOperation();
}

TEST_F(Fenetres, TheEntryWindowHoldsItsFlagCommitsWhatItsDialogSavedAndRollsBackACancel) {
    TfrmVisuDBM* w = TfrmVisuDBM::ShowCreate(1, fmReadWrite);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Décisions Budgétaires Modificatives - 0750001A");
    EXPECT_EQ(entier("SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID = '0750001A' AND FLAG = 'D'"), 1);

    // A dialog that adds an operation with a line, then answers OK or cancel.
    int reponse = QDialog::Accepted;
    w->SetDetail([&reponse](TdmSaisieDBM& s, int, std::int64_t) {
        TSaisieOperationDBM op(s, 0, -1);
        static const auto codes = ChargerCodes(s.Main().MyConnection(), kEtab, 1, 1, false);
        op.SetCode(&codes.front());
        op.Reference = QStringLiteral("Ajout");
        if (!op.PreparerAjout()) return int(QDialog::Rejected);
        s.Modele().InsereLigneOpe(op.OperationId(), 1, Currency::fromUnits(5), QStringLiteral("R"), 1);
        return reponse;
    });
    w->Add();
    EXPECT_EQ(entier("SELECT COUNT(*) FROM OPERATIONS"), 1);
    EXPECT_EQ(w->Session().Modele().tqOperations.RecordCount(), 1);
    EXPECT_FALSE(state->dm->InTransaction());
    reponse = QDialog::Rejected;
    w->Add();
    EXPECT_EQ(entier("SELECT COUNT(*) FROM OPERATIONS"), 1);

    QPointer<TfrmVisuDBM> fenetre(w);
    w->close();
    QApplication::processEvents();
    if (fenetre) delete fenetre.data();
    EXPECT_EQ(entier("SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID = '0750001A' AND FLAG = 'D'"), 0);
}

}  // namespace
