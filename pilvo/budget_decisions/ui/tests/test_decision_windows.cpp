// The decision entry windows on the base: the line dialog stays open on a refused line and closes
// on a saved one; the entry window opens with its kind's flag, commits an operation added through
// its dialog and rolls back a cancelled one, and gives the flag back when it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include "db/testing/books_balanced.h"
#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/budget/ui/budget_line_grid.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"
#include "pilvo/budget_decisions/ui/decision_entry_window.h"
#include "pilvo/budget_decisions/ui/imputation_panel_widget.h"
#include "pilvo/budget_decisions/ui/line_dialog.h"
#include "pilvo/budget_decisions/ui/operation_dialog.h"
#include "pilvo/budget_decisions/ui/result_windows.h"
#include "pilvo/budget_decisions/ui/modifications_statement_dialog.h"
#include "pilvo/budget_decisions/ui/working_capital_dialog.h"
#include "pilvo/shell/main_services.h"
#include "framework/ui/tests/support_application.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QFocusEvent>
#include <memory>
#include <functional>
#include "framework/ui/detail_window.h"
#include "framework/ui/child_window_host.h"
#include <QMdiArea>
#include <QToolBar>
#include <QTimer>

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

void app() { qor::testing::EnsureApplication("test_decision_windows"); }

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
    // Refused for its amount, the line gives the amount the focus for the user to correct it.
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::mouseClick(d.btOK, Qt::LeftButton);
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages().back().text, "Le montant saisi est supérieur au montant disponible.");
    EXPECT_TRUE(d.edMontant->hasFocus());
    EXPECT_EQ(entier("SELECT COUNT(*) FROM LIGNES_OPERATIONS"), 0);
    d.edMontant->setText(QStringLiteral("100"));
    d.btOKClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM LIGNES_OPERATIONS WHERE IMPUTATION_ID = 1 AND NUMERO = 1"), 1);
    // Viewed, the line shows the grid of budget lines too, disabled with the panel.
    op.RafraichirLignes();
    TDBMLigne vue(session.Modele().tqEmettrices, 1, 0, op.OperationId());
    TfrmDetailLigneDBM v(session, *code33, 2, vue, false);
    EXPECT_TRUE(v.spGrilleImputation->isVisibleTo(&v));
    EXPECT_FALSE(v.spGrilleImputation->isEnabled());
    session.AnnulerOperation();
}

TEST_F(Fenetres, TheHistorysNextButtonWalksTheLinesOfOneSideAndGreysOutOnTheLastOne) {
    // Code 33, on the expense side: two emitting lines (budget lines 1 and 2) and one receiving line.
    EcrireOperation(c(), 1, 1, 33, {{1, "E", "30"}, {2, "E", "20"}, {4, "R", "50"}});
    TdmSaisieDBM session(*state->dm, state->Context(), 1);
    const auto codes = ChargerCodes(c(), kEtab, 1, 1, true);
    const TCodeOperation* code33 = nullptr;
    for (const auto& k : codes)
        if (k.CodeOperationID == 33) code33 = &k;
    ASSERT_NE(code33, nullptr);
    session.Modele().RafraichirEmettrices(1, QStringLiteral("D"));
    session.Modele().RafraichirReceptrices(1, QStringLiteral("D"));
    ASSERT_EQ(session.Modele().tqEmettrices.RecordCount(), 2);

    // Only the history's view has the button.
    struct Cas {
        int mode;
        bool historique, visible;
    };
    for (const Cas& k : {Cas{2, true, true}, Cas{2, false, false}, Cas{1, true, false}}) {
        session.Modele().tqEmettrices.First();
        TDBMLigne ligne(session.Modele().tqEmettrices, 1, 0, 1);
        TfrmDetailLigneDBM d(session, *code33, k.mode, ligne, false, k.historique);
        EXPECT_EQ(d.btnSuivant->isVisibleTo(&d), k.visible) << k.mode << " " << k.historique;
    }

    session.Modele().tqEmettrices.First();
    TDBMLigne ligne(session.Modele().tqEmettrices, 1, 0, 1);
    TfrmDetailLigneDBM d(session, *code33, 2, ligne, false, true);
    EXPECT_EQ(d.edNumero->text(), "1");
    EXPECT_EQ(d.Panel().Service.ID(), "10");
    EXPECT_EQ(d.Panel().Domaine.ID(), "100");
    EXPECT_EQ(d.Panel().Activite.ID(), "200") << d.Panel().Activite.Count();
    EXPECT_TRUE(d.btnSuivant->isEnabled());
    d.btnSuivantClick();
    // The second emitting line, under its own number, amount and budget line; the receiving line is
    // another list, so the walk ends here.
    EXPECT_EQ(ligne.numero, 2);
    EXPECT_EQ(d.edNumero->text(), "2");
    EXPECT_EQ(d.edMontant->GetValue(), Currency::fromUnits(20));
    EXPECT_EQ(d.Panel().NumeroLigne, 2);
    EXPECT_EQ(d.Panel().Activite.ID(), "203");
    EXPECT_FALSE(d.btnSuivant->isEnabled());
}

TEST_F(Fenetres, TheOperationDialogsHistoryViewSaysSoAndOffersEveryCode) {
    EcrireOperation(c(), 1, 1, 22, {{3, "R", "10"}});
    EcrireOperation(c(), 2, 2, 22, {{3, "R", "10"}}, -1, "O");
    struct Cas {
        std::int64_t operation;
        bool historique;
        const char* titre;
    };
    TdmSaisieDBM session(*state->dm, state->Context(), 1);
    for (const Cas& k : {Cas{1, false, "Visualisation d'une opération dbm"},
                         Cas{1, true, "Visualisation d'une opération dbm (historique)"},
                         Cas{2, false, "Visualisation d'une opération d'inscription d'office"},
                         Cas{2, true, "Visualisation d'une opération d'inscription d'office (historique)"}}) {
        session.Modele().OuvrirOperations(0, 0, false);
        ASSERT_TRUE(session.Modele().LocaliserOperation(k.operation));
        TfrmDetailDBM d(session, 2, k.operation, false, k.historique);
        EXPECT_EQ(d.windowTitle(), k.titre);
        // Code 11 belongs to the authorising officer's entry, yet the history shows it as well.
        bool code11 = false;
        for (int i = 0; i < d.cbCodeOp->count(); ++i) code11 = code11 || d.cbCodeOp->itemText(i).startsWith("11 - ");
        EXPECT_EQ(code11, k.historique) << k.titre;
    }
}

TEST_F(Fenetres, TheCodeComboCompletesATypedCodeWithTheFirstItemItBeginsAndKeepsOnlyAnExactItemOnLeaving) {
    TdmSaisieDBM session(*state->dm, state->Context(), 1);
    TfrmDetailDBM d(session, 0, -1, false, false);
    d.show();
    QComboBox* cb = d.cbCodeOp;
    QLineEdit* e = cb->lineEdit();
    ASSERT_NE(e, nullptr);
    auto item = [cb](int code) {
        for (int i = 0; i < cb->count(); ++i)
            if (cb->itemText(i).startsWith(QString::number(code) + " - ")) return cb->itemText(i);
        return QString();
    };
    auto code = [&d] { return d.Operation().Code() ? d.Operation().Code()->CodeOperationID : -1; };
    // The items go by vote information first: 33 (for information) comes before 31 (for vote), so
    // "3" takes 33 and the next key replaces the completed part.
    QTest::keyClicks(cb, "3");
    EXPECT_EQ(cb->currentText(), item(33));
    EXPECT_EQ(e->selectedText(), item(33).mid(1));
    EXPECT_EQ(code(), 33);
    QTest::keyClicks(cb, "1");
    EXPECT_EQ(cb->currentText(), item(31));
    EXPECT_EQ(e->selectedText(), item(31).mid(2));
    EXPECT_EQ(code(), 31);
    // Deleting the completed part is not undone by a new completion; the code is no longer chosen.
    QTest::keyClick(cb, Qt::Key_Backspace);
    EXPECT_EQ(cb->currentText(), "31");
    EXPECT_EQ(code(), -1);
    EXPECT_FALSE(d.btOK->isEnabled());
    // Leaving keeps only an item equal to the text.
    d.cbCodeOpExit();
    EXPECT_EQ(cb->currentIndex(), -1);
    EXPECT_EQ(code(), -1);

    struct Cas {
        const char* tape;
        QString texte;
        int code;
    };
    // Code 11 is the authorising officer's: nothing begins with "1" here; at most four characters.
    for (const Cas& k : {Cas{"29", item(293), 293}, Cas{"2", item(21), 21}, Cas{"9", "9", -1}, Cas{"12345", "1234", -1}}) {
        cb->setCurrentIndex(-1);
        e->clear();
        d.cbCodeOpExit();
        QTest::keyClicks(cb, k.tape);
        EXPECT_EQ(cb->currentText(), k.texte) << k.tape;
        d.cbCodeOpExit();
        EXPECT_EQ(code(), k.code) << k.tape;
        EXPECT_EQ(cb->currentIndex() >= 0, k.code != -1) << k.tape;
    }
}

TEST_F(Fenetres, TheLineDialogFiltersTheKeysOfTheDomainAndActivityCodes) {
    TdmSaisieDBM session(*state->dm, state->Context(), 1);
    const auto codes = ChargerCodes(c(), kEtab, 1, 1, false);
    const TCodeOperation* code22 = nullptr;
    for (const auto& k : codes)
        if (k.CodeOperationID == 22) code22 = &k;
    ASSERT_NE(code22, nullptr);
    TDBMLigne ligne(session.Modele().tqReceptrices, 1, 1, -1);
    TfrmDetailLigneDBM d(session, *code22, 0, ligne, false);
    d.show();
    auto* panneau = d.findChild<TPanelImputationWidget*>();
    ASSERT_NE(panneau, nullptr);
    ASSERT_TRUE(d.Panel().ChoisirCode(d.Panel().Service, QStringLiteral("AP")));
    ASSERT_TRUE(d.Panel().ChoisirCode(d.Panel().Domaine, QStringLiteral("PEDA")));
    panneau->Afficher();
    QComboBox* domaine = panneau->Combo(1);
    QComboBox* activite = panneau->Combo(2);
    ASSERT_TRUE(domaine->isEnabled());
    ASSERT_TRUE(activite->isEnabled());
    struct Cas {
        QComboBox* combo;
        const char* tape;
        const char* texte;
    };
    // Letters go upper-case; digits, blanks, "-" and "_" pass; anything else is dropped; an activity
    // code begins with "0", "1" or "2".
    // (A typed domain disables the activity of an expense line: the activity comes first.)
    for (const Cas& k : {Cas{activite, "9x0ci*nt", "0CINT"}, Cas{activite, "13lab", "13LAB"}, Cas{activite, "*", ""},
                         // A typed code stops at its nomenclature's length: 9 for an activity, 6 for a domain.
                         Cas{activite, "13labo12345", "13LABO123"}, Cas{domaine, "pe*d a", "PED A"},
                         Cas{domaine, "op-s_1", "OP-S_1"}, Cas{domaine, "op-spe_1", "OP-SPE"}}) {
        k.combo->lineEdit()->clear();
        QTest::keyClicks(k.combo, k.tape);
        EXPECT_EQ(k.combo->lineEdit()->text(), k.texte) << k.tape;
    }
    // A backspace over a selection from the first character would leave a code beginning with
    // something else: refused on the activity, accepted on the domain.
    ASSERT_TRUE(d.Panel().ChoisirCode(d.Panel().Domaine, QStringLiteral("PEDA")));
    panneau->Afficher();
    ASSERT_TRUE(activite->isEnabled());
    activite->lineEdit()->setText(QStringLiteral("0CINT"));
    activite->lineEdit()->selectAll();
    QTest::keyClick(activite, Qt::Key_Backspace);
    EXPECT_EQ(activite->lineEdit()->text(), "0CINT");
    activite->lineEdit()->setText(QStringLiteral("0CINT"));
    activite->lineEdit()->end(false);
    QTest::keyClick(activite, Qt::Key_Backspace);
    EXPECT_EQ(activite->lineEdit()->text(), "0CIN");
    domaine->lineEdit()->setText(QStringLiteral("PEDA"));
    domaine->lineEdit()->selectAll();
    QTest::keyClick(domaine, Qt::Key_Backspace);
    EXPECT_EQ(domaine->lineEdit()->text(), "");
    // Without the switch the keys go through as typed.
    d.Panel().FiltrerSaisie = false;
    domaine->lineEdit()->clear();
    QTest::keyClicks(domaine, "x*");
    EXPECT_EQ(domaine->lineEdit()->text(), "x*");
}

// A domain typed in the line dialog and unknown is created, on the user's yes, through the domain
// dialog proposed the typed code: the label the user gives is the one created and recorded; a
// cancelled dialog creates nothing.
TEST_F(Fenetres, ATypedDomainIsCreatedThroughItsDialogUnderTheLabelGiven) {
    TdmSaisieDBM session(*state->dm, state->Context(), 1);
    const auto codes = ChargerCodes(c(), kEtab, 1, 1, false);
    const TCodeOperation* code22 = nullptr;
    for (const auto& k : codes)
        if (k.CodeOperationID == 22) code22 = &k;
    ASSERT_NE(code22, nullptr);
    session.CommencerOperation();
    TSaisieOperationDBM op(session, 0, -1);
    op.SetCode(code22);
    op.Reference = QStringLiteral("Ajout");
    ASSERT_TRUE(op.PreparerAjout());
    op.RafraichirLignes();
    TDBMLigne ligne(session.Modele().tqReceptrices, 1, 1, op.OperationId());
    TfrmDetailLigneDBM d(session, *code22, 0, ligne, false);
    d.show();
    auto* panneau = d.findChild<TPanelImputationWidget*>();
    ASSERT_NE(panneau, nullptr);
    ASSERT_TRUE(d.Panel().ChoisirCode(d.Panel().Service, QStringLiteral("AP")));
    panneau->Afficher();
    QComboBox* domaine = panneau->Combo(1);
    // The creation dialog, once it shows: what it proposes, then the label typed and OK, or cancel.
    QString propose;
    const auto repondre = [&propose](bool accepter) {
        auto essai = std::make_shared<std::function<void()>>();
        *essai = [&propose, accepter, essai] {
            auto* dialogue = dynamic_cast<TfrmCModeleDetail*>(QApplication::activeModalWidget());
            if (!dialogue) {
                QTimer::singleShot(10, *essai);
                return;
            }
            propose = dialogue->findChild<QLineEdit*>(QStringLiteral("edNumero"))->text();
            if (!accepter) {
                dialogue->reject();
                return;
            }
            dialogue->findChild<QLineEdit*>(QStringLiteral("edLib"))->setText(QStringLiteral("Nouveau domaine"));
            QTest::mouseClick(dialogue->btOk, Qt::LeftButton);
        };
        QTimer::singleShot(0, *essai);
    };
    for (const bool accepter : {false, true}) {
        domaine->lineEdit()->clear();
        QTest::keyClicks(domaine, "nouv");
        d.edMontant->setText(QStringLiteral("10"));
        messages.QueueAnswer(mrYes);  // "Ce domaine n'existe pas, voulez-vous le créer ?"
        repondre(accepter);
        d.btOKClick();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(propose, "NOUV");
    }
    EXPECT_EQ(entier("SELECT COUNT(*) FROM DOMAINES WHERE CODE = 'NOUV'"), 1);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM DOMAINES WHERE CODE = 'NOUV' AND LIBELLE = 'Nouveau domaine'"), 1);
    ASSERT_EQ(session.DomainesCrees.size(), 1u);
    EXPECT_EQ(session.DomainesCrees[0].libelle, "Nouveau domaine");
    EXPECT_EQ(d.Panel().GetDomaineCode(), "NOUV");
    session.AnnulerOperation();
}

// The operation dialog's line actions work on the grid the user is in and on the line it shows
// highlighted; each grid has its buttons; a cancel that would lose written lines asks first.
TEST_F(Fenetres, TheOperationDialogsActionsWorkOnTheUsersGridAndHighlightedLine) {
    // The fixture's hand-set counters have no document behind them: the books check judges this
    // scenario's writes alone.
    c().Execute("UPDATE IMPUTATIONS SET CHARGES_BRUTES = 0, RECETTES_BRUTES = 0");
    TdmSaisieDBM session(*state->dm, state->Context(), 1);
    session.CommencerOperation();
    {
        TfrmDetailDBM d(session, 0, -1, false, false);
        // The line dialog, as the user fills it: the side it was opened for, 40.00 on budget line 1
        // (emitting) or 3 (receiving).
        std::vector<int> cotes;
        std::vector<int> imputations{1, 2};  // the emitting lines' budget lines, in turn
        d.SetDialogueLigne([&](TdmSaisieDBM& s, int, const TCodeOperation&, TDBMLigne& l) {
            cotes.push_back(l.direction);
            const std::int64_t op = l.operationId;
            const int numero = 1 + s.Modele().GetMaxNumeroLigne(op, l.direction == 0 ? 0 : -1);
            s.Modele().DecalerLignes(op, numero, 1);
            int imputation = 3;
            if (l.direction == 0) {
                imputation = imputations.front();
                imputations.erase(imputations.begin());
            }
            s.Modele().InsereLigneOpe(op, imputation, Currency::fromUnits(40), TDBMSaisie::LettreSens(l.direction), numero);
            return int(QDialog::Accepted);
        });
        d.show();
        int code21 = -1;
        for (int i = 0; i < d.cbCodeOp->count(); ++i)
            if (d.cbCodeOp->itemText(i).startsWith("21 - ")) code21 = i;
        ASSERT_GE(code21, 0);
        d.cbCodeOp->setCurrentIndex(code21);
        EXPECT_TRUE(d.btAjouter[0]->isEnabled());
        EXPECT_TRUE(d.btAjouter[1]->isEnabled());
        EXPECT_FALSE(d.btSupprimer[0]->isEnabled());
        d.btAjouter[0]->click();
        // The user goes to the empty receiving grid (no row to click) and adds from there.
        QTest::mouseClick(d.DBGridVisuRecept->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        d.ActionAjouter->trigger();
        EXPECT_EQ(cotes, (std::vector<int>{0, 1}));
        EXPECT_TRUE(d.btOK->isEnabled());
        EXPECT_TRUE(d.btSupprimer[1]->isEnabled());
        // Each grid's button works on its own side, whichever grid had the focus.
        d.btAjouter[0]->click();
        EXPECT_EQ(cotes, (std::vector<int>{0, 1, 0}));
        EXPECT_EQ(entier("SELECT COUNT(*) FROM LIGNES_OPERATIONS WHERE SENS = 'E'"), 2);
        // Annuler after lines were written asks; No keeps the dialog and its lines.
        const std::size_t avant = messages.Messages().size();
        messages.QueueAnswer(mrNo);
        d.reject();
        ASSERT_EQ(messages.Messages().size(), avant + 1);
        EXPECT_EQ(messages.Messages().back().text,
                  PrepareMessageText(QStringLiteral("Attention, vous allez perdre tout ce que vous venez de saisir.\r\n"
                                                    "Voulez-vous vraiment abandonner votre saisie ?")));
        EXPECT_TRUE(d.isVisible());
        messages.QueueAnswer(mrYes);
        d.reject();
        EXPECT_FALSE(d.isVisible());
    }
    session.AnnulerOperation();
    EXPECT_EQ(entier("SELECT COUNT(*) FROM LIGNES_OPERATIONS"), 0);

    // An operation of two emitting lines: the second highlighted is the one asked about and deleted.
    EcrireOperation(c(), 1, 1, 33, {{1, "E", "30"}, {2, "E", "20"}, {3, "R", "50"}});
    session.Modele().OuvrirOperations(0, 0, false);
    ASSERT_TRUE(session.Modele().LocaliserOperation(1));
    session.CommencerOperation();
    {
        TfrmDetailDBM d(session, 1, 1, false, false);
        d.show();
        ASSERT_EQ(session.Modele().tqEmettrices.RecordCount(), 2);
        // Entering the reference leaves no line to delete; back in a grid, its lines can be.
        ASSERT_TRUE(d.btSupprimer[0]->isEnabled());
        QFocusEvent dansReference(QEvent::FocusIn);
        QApplication::sendEvent(d.edReference, &dansReference);
        EXPECT_FALSE(d.ActionSupprimer->isEnabled());
        EXPECT_FALSE(d.btSupprimer[0]->isEnabled());
        EXPECT_FALSE(d.btSupprimer[1]->isEnabled());
        QFocusEvent dansGrille(QEvent::FocusIn);
        QApplication::sendEvent(d.DBGridVisuEmet, &dansGrille);
        EXPECT_TRUE(d.ActionSupprimer->isEnabled());
        EXPECT_TRUE(d.btSupprimer[0]->isEnabled());
        int colonne = 0;
        while (d.DBGridVisuEmet->isColumnHidden(colonne)) ++colonne;
        const QRect rang = d.DBGridVisuEmet->visualRect(d.DBGridVisuEmet->model()->index(1, colonne));
        QTest::mouseClick(d.DBGridVisuEmet->viewport(), Qt::LeftButton, {}, rang.center());
        ASSERT_EQ(d.DBGridVisuEmet->currentIndex().row(), 1);
        const std::size_t avant = messages.Messages().size();
        messages.QueueAnswer(mrYes);
        d.btSupprimer[0]->click();
        ASSERT_EQ(messages.Messages().size(), avant + 1);
        EXPECT_EQ(messages.Messages().back().text,
                  PrepareMessageText(QStringLiteral("Etes-vous sûr de vouloir supprimer la ligne n°2 de l'opération ?")));
        EXPECT_EQ(entier("SELECT COUNT(*) FROM LIGNES_OPERATIONS WHERE OPERATION_ID = 1 AND IMPUTATION_ID = 1 AND NUMERO = 1"),
                  1);
        EXPECT_EQ(entier("SELECT COUNT(*) FROM LIGNES_OPERATIONS WHERE OPERATION_ID = 1 AND IMPUTATION_ID = 2"), 0);
        // The grid shows the line that is left highlighted, and a change opens that one.
        EXPECT_EQ(d.DBGridVisuEmet->currentIndex().row(), 0);
        std::vector<int> ouvertes;
        d.SetDialogueLigne([&](TdmSaisieDBM&, int, const TCodeOperation&, TDBMLigne& l) {
            ouvertes.push_back(l.numero);
            return int(QDialog::Rejected);
        });
        d.btModifier[0]->click();
        EXPECT_EQ(ouvertes, (std::vector<int>{1}));
        messages.QueueAnswer(mrYes);
        d.reject();
    }
    session.AnnulerOperation();
    EXPECT_EQ(entier("SELECT COUNT(*) FROM LIGNES_OPERATIONS WHERE OPERATION_ID = 1"), 3);

    // Nothing written: Annuler closes without a question.
    session.Modele().OuvrirOperations(0, 0, false);
    ASSERT_TRUE(session.Modele().LocaliserOperation(1));
    {
        TfrmDetailDBM d(session, 1, 1, false, false);
        d.show();
        const std::size_t avant = messages.Messages().size();
        d.reject();
        EXPECT_EQ(messages.Messages().size(), avant);
        EXPECT_FALSE(d.isVisible());
    }
    ExpectBooksBalanced(c());
}

// The pop-up's line actions follow the grid the user is in: its rows, not the other side's; none
// while the focus is elsewhere.
TEST_F(Fenetres, TheOperationDialogsLineActionsFollowTheGridThatHasTheFocus) {
    EcrireOperation(c(), 1, 1, 33, {{1, "E", "30"}});
    TdmSaisieDBM session(*state->dm, state->Context(), 1);
    session.Modele().OuvrirOperations(0, 0, false);
    ASSERT_TRUE(session.Modele().LocaliserOperation(1));
    session.CommencerOperation();
    {
        TfrmDetailDBM d(session, 1, 1, false, false);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        struct Cas {
            QWidget* focus;
            bool actif;
            const char* nom;
        };
        const Cas cas[] = {{d.DBGridVisuEmet, true, "grille émettrice, une ligne"},
                           {d.DBGridVisuRecept, false, "grille réceptrice vide"},
                           {d.edReference, false, "référence"},
                           {d.DBGridVisuEmet, true, "retour dans la grille émettrice"}};
        for (const Cas& k : cas) {
            k.focus->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            ASSERT_TRUE(k.focus->hasFocus()) << k.nom;
            EXPECT_EQ(d.ActionModifier->isEnabled(), k.actif) << k.nom;
            EXPECT_EQ(d.ActionSupprimer->isEnabled(), k.actif) << k.nom;
            EXPECT_EQ(d.ActionVisualiser->isEnabled(), k.actif) << k.nom;
        }
        // The grids' own buttons stay on their side whatever the focus.
        EXPECT_TRUE(d.btModifier[0]->isEnabled());
        EXPECT_FALSE(d.btModifier[1]->isEnabled());
        d.reject();
    }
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

// A window whose list cannot be read once its flag is taken says so, closes and gives the flag back.
TEST_F(Fenetres, AnEntryWindowThatCannotBeSetUpSaysSoClosesAndGivesItsFlagBack) {
    auto admin = TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("SET SESSION lock_wait_timeout = 10");
    admin->Execute("RENAME TABLE CODES_OPERATIONS TO CODES_OPERATIONS_CACHEE");
    TfrmVisuDBM* w = nullptr;
    try {
        w = TfrmVisuDBM::ShowCreate(1, fmReadWrite);
    } catch (...) {
        admin->Execute("RENAME TABLE CODES_OPERATIONS_CACHEE TO CODES_OPERATIONS");
        FAIL() << "the set-up failure left the window";
    }
    admin->Execute("RENAME TABLE CODES_OPERATIONS_CACHEE TO CODES_OPERATIONS");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w, nullptr);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages().back().text,
              PrepareMessageText(QStringLiteral("Saisie de DBM impossible !\r\nLes paramètres de l'établissement ont été "
                                                "modifiés par un autre utilisateur.")));
    EXPECT_EQ(FindChildWindow<TfrmVisuDBMModification>(), nullptr);
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(entier("SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID = '0750001A' AND FLAG = 'D'"), 0);
}

TEST_F(Fenetres, ClosingTheEntryWindowRemindsOfTheProcurementForecastAndReadsTheMissingKeptIdsAgain) {
    const QString rappel = PrepareMessageText(QStringLiteral(
        "Vous devez vérifier l'éventuel impact de toute saisie de Décisions de l'ordonnateur sur l'état prévisionnel des "
        "achats (EPA)."));
    const int cint = pilvo::IdActivite0CINT, c7588 = pilvo::IdCompte7588;
    struct Cas {
        const char* epcp;
        bool operation;
        int cintAvant, c7588Avant;
        bool rappel;
        int cintApres, c7588Apres;
    };
    // The kept ids: a missing one is read from the base (0CINT is activity 202, 7588 account 1002),
    // a known one is left alone.
    for (const Cas& k : {Cas{"O", true, -1, 555, true, 202, 555}, Cas{"N", true, 444, -1, false, 444, 1002},
                         Cas{"O", false, -1, -1, false, 202, 1002}}) {
        db::Run(c(), "DELETE FROM LIGNES_OPERATIONS");
        db::Run(c(), "DELETE FROM OPERATIONS_DBM");
        db::Run(c(), "DELETE FROM OPERATIONS");
        if (k.operation) EcrireOperation(c(), 1, 1, 11, {{1, "E", "10"}, {2, "R", "10"}});
        db::Run(c(), "UPDATE ETABLISSEMENTS SET EPCP = :p WHERE ETABLISSEMENT_ID = :e", {{"p", k.epcp}, {"e", kEtab}});
        pilvo::IdActivite0CINT = k.cintAvant;
        pilvo::IdCompte7588 = k.c7588Avant;
        TfrmVisuDBM* w = TfrmVisuDBM::ShowCreate(0, fmReadWrite);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->Session().Modele().EstVide(), !k.operation);
        const std::size_t avant = messages.Messages().size();
        QPointer<TfrmVisuDBM> fenetre(w);
        w->close();
        QApplication::processEvents();
        if (fenetre) delete fenetre.data();
        bool vu = false;
        for (std::size_t i = avant; i < messages.Messages().size(); ++i) vu = vu || messages.Messages()[i].text == rappel;
        EXPECT_EQ(vu, k.rappel) << k.epcp << " " << k.operation;
        EXPECT_EQ(pilvo::IdActivite0CINT, k.cintApres);
        EXPECT_EQ(pilvo::IdCompte7588, k.c7588Apres);
    }
    pilvo::IdActivite0CINT = cint;
    pilvo::IdCompte7588 = c7588;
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

    // Each view has one help button, on its own context (read-only or not).
    QMdiArea zone;
    QToolBar barre;
    MdiChildWindowHost host(&zone, &barre, 0);
    std::vector<int> contextes;
    host.SetHelpFunction([&](int contexte) { contextes.push_back(contexte); });
    ChildWindowHost* avant = SetChildWindowHost(&host);
    TfrmVisuDeseqDBM services(false, *deltas);
    TfrmVisuDeseqContribService contribLecture(true, gestion, contributions, cint, c7588);
    for (QDialog* d : std::initializer_list<QDialog*>{&vue, &services, &contribLecture, &contrib}) {
        const auto aides = d->findChildren<QPushButton*>(QStringLiteral("btHelp"));
        ASSERT_EQ(aides.size(), 1) << d->objectName().toStdString();
        aides.front()->click();
    }
    SetChildWindowHost(avant);
    EXPECT_EQ(contextes, (std::vector<int>{2651, 2660, 2652, 2661}));
}

// The decisions' dialogs carry their help button; the working capital's is captioned after the
// amount it keeps.
TEST_F(Fenetres, TheDialogsCarryTheirHelpButton) {
    TdmSaisieDBM session(*state->dm, state->Context(), 1);
    TfrmDetailFondsRoulement fonds(*state->dm, state->Context(), false);
    EXPECT_EQ(fonds.windowTitle(), "Montant au dernier compte financier");
    TfrmEtatModifications etat(*state->dm, state->Context());
    session.CommencerOperation();
    TfrmDetailDBM operation(session, 0, -1, false, false);
    TDBMGestion gestion(*state->dm, state->Context());
    const auto deltas = gestion.CalculerDeltas();
    TfrmVisuDeseqDBM services(true, *deltas);
    for (QWidget* w : std::initializer_list<QWidget*>{&fonds, &etat, &operation, &services}) {
        auto* aide = w->findChild<QPushButton*>(QStringLiteral("btHelp"));
        ASSERT_NE(aide, nullptr) << w->objectName().toStdString();
        EXPECT_EQ(aide->text(), TBoutonAide().text());
    }
    session.AnnulerOperation();
}

}  // namespace
