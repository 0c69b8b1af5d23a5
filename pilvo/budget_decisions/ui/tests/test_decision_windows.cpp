// The decision entry windows on the base: the line dialog stays open on a refused line and closes
// on a saved one; the entry window opens with its kind's flag, commits an operation added through
// its dialog and rolls back a cancelled one, and gives the flag back when it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/budget/ui/budget_line_grid.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"
#include "pilvo/budget_decisions/ui/decision_entry_window.h"
#include "pilvo/budget_decisions/ui/line_dialog.h"
#include "pilvo/budget_decisions/ui/operation_dialog.h"
#include "pilvo/budget_decisions/ui/result_windows.h"

#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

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
    // Code 33 takes its emitting line among the existing budget lines: the grid lists them.
    EXPECT_TRUE(d.spGrilleImputation->isVisibleTo(&d));
    ASSERT_NE(d.spGrilleImputation->Donnees(), nullptr);
    EXPECT_GT(d.spGrilleImputation->Donnees()->RecordCount(), 0);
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

TEST_F(Fenetres, AReadOnlyEntryWindowWritesNothingEvenWhenItsHandlersAreCalled) {
    EcrireOperation(c(), 1, 1, 22, {{1, "R", "10"}});
    TfrmVisuDBM* w = TfrmVisuDBM::ShowCreate(1, fmReadOnly);
    ASSERT_NE(w, nullptr);
    int appels = 0;
    w->SetDetail([&appels](TdmSaisieDBM&, int, std::int64_t) {
        ++appels;
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(w->ActionAjouter->isVisible());
    w->Add();
    w->Modify();
    w->Delete();
    EXPECT_EQ(appels, 0);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM OPERATIONS"), 1);
    w->View();
    EXPECT_EQ(appels, 1);
    EXPECT_FALSE(state->dm->InTransaction());
    QPointer<TfrmVisuDBM> fenetre(w);
    w->close();
    QApplication::processEvents();
    if (fenetre) delete fenetre.data();
}

TEST_F(Fenetres, TheBoardAndAuthorityWizardsWriteTheirLettersOnVoteDecisionsOnly) {
    EcrireDBM(c(), 5, "V", QVariant(), nullptr, nullptr, "N");
    TDBMGestion gestion(*state->dm, state->Context());
    auto noeuds = gestion.RemplirArbre(2, QStringLiteral("  "), QStringLiteral("  "), QStringLiteral("  "));
    ASSERT_EQ(noeuds.size(), 1u);
    TDBMInfos categorie = TDBMInfos::CreateCategorie(1);
    EXPECT_EQ(TfrmResultCA::ShowCreateModal(nullptr, gestion), 0);
    EXPECT_EQ(TfrmResultCA::ShowCreateModal(&categorie, gestion), 0);
    EXPECT_EQ(TfrmResultAC::ShowCreateModal(&categorie, gestion), 2);

    TfrmResultCA ca(noeuds[0].infos, gestion);
    EXPECT_FALSE(ca.btEnregistrer->isEnabled());
    // Leaving on the first page asks first; "No" keeps the wizard open.
    messages.QueueAnswer(mrNo);
    ca.reject();
    EXPECT_EQ(ca.result(), 0);
    EXPECT_EQ(messages.Messages().back().text,
              PrepareMessageText(QStringLiteral("Quitter \"Assistant de saisie du résultat du Conseil d'Administration\" sans "
                                                "achever l'opération en cours ?")));
    ca.Suivant();
    EXPECT_TRUE(ca.btEnregistrer->isEnabled());
    EXPECT_EQ(ca.dtpDate->date(), QDate(2024, 3, 15));
    EXPECT_EQ(ca.dtpDate->maximumDate(), QDate::currentDate());
    ca.rbModification->setChecked(true);
    ca.Enregistrer();
    EXPECT_EQ(ca.result(), QDialog::Accepted);
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(EDITION_CA, RESULTAT_CA_GLOBAL, DATE_RESULTAT_CA) FROM DBM WHERE DBM_ID = 5"),
              "AM2024-03-15");

    TfrmResultAC ac(noeuds[0].infos, gestion);
    ac.rbRejet->setChecked(true);
    ac.Enregistrer();
    EXPECT_EQ(ac.result(), QDialog::Accepted);
    EXPECT_EQ(noeuds[0].infos.RESULTAT_AC_GLOBAL, "R ");
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(EDITION_CA, EDITION_AC, RESULTAT_CA_GLOBAL, RESULTAT_AC_GLOBAL) FROM DBM "
                                    "WHERE DBM_ID = 5"),
              "AAMR");
}

TEST_F(Fenetres, TheImbalanceViewsShowEachServiceAndTheContributionsDifferenceWithoutSign) {
    EcrireOperation(c(), 1, 1, 22, {{3, "R", "50"}, {6, "R", "30"}, {5, "R", "80"}});
    TDBMGestion gestion(*state->dm, state->Context());
    const auto deltas = gestion.CalculerDeltas();
    TfrmVisuDeseqDBM vue(true, *deltas);
    EXPECT_FALSE(vue.btContinuer->isVisible());
    ASSERT_EQ(vue.grille->rowCount(), 2);
    EXPECT_EQ(vue.grille->item(1, 0)->text(), "SRH");
    EXPECT_EQ(vue.grille->item(1, 3)->text(), MontantToStr(Currency::fromUnits(-50)));

    Currency cint, c7588;
    EXPECT_TRUE(gestion.DesequilibreContributions(cint, c7588));
    db::Query contributions(&c());
    gestion.OuvrirContributions(contributions);
    ASSERT_EQ(contributions.RecordCount(), 1);
    EXPECT_EQ(contributions.FieldByName("ACTIVITE_0CINT").AsCurrency(), Currency::fromUnits(30));
    EXPECT_EQ(contributions.FieldByName("COMPTE_7588").AsCurrency(), Currency::fromUnits(80));
    TfrmVisuDeseqContribService contrib(false, gestion, contributions, cint, c7588);
    EXPECT_EQ(contrib.lbDifference->text(), MontantToStr(Currency::fromUnits(50)));
}

}  // namespace
