// The management window and the validation wizard on the base, prints in the headless mode: the
// tabs and trees of each kind, the actions a node allows, the wizard's pages and its letter that must
// print before the validation, a closed letter that validates nothing, and a second user refused.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QToolBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/main_form.h"
#include "pilvo/budget_decisions/ui/decision_entry_window.h"
#include "pilvo/budget_decisions/ui/management_window.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

void app() { qor::testing::EnsureApplication("test_management_window"); }

// Lists the first-column texts of the direct children only, in tree order, so comparing the result
// checks the order of the nodes as well as their names.
QStringList enfants(QTreeWidgetItem* n) {
    QStringList l;
    for (int i = 0; i < n->childCount(); ++i) l << n->child(i)->text(0);
    return l;
}

// Every test gets its own program state and a freshly made budget, while the establishments are
// seeded once for the suite. A window made in a test works on this state, so it must be gone
// before TearDown resets it; windows held in the test's local variables are.
class Gestion : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        CreerBudget(c());
        // The wizard page lists checked below are the ones obtained with no row in this table.
        c().Execute("DELETE FROM FONDS_ROULEMENT");
        // The second setting decides whether a print counts as done: the validation test sets it
        // to false to get a letter that was closed without printing.
        report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    }
    void TearDown() override {
        // The headless mode is set through a free function and outlives the fixture, so it is
        // cleared here, before the temporary directory it points to is removed.
        report::setHeadless(std::nullopt);
        // A failed ASSERT leaves a test early, possibly in the middle of a transaction; it is
        // rolled back while the connection still exists.
        if (state->dm->InTransaction()) state->dm->Rollback();
        state.reset();
    }
    db::Connection& c() { return state->dm->MyConnection(); }
    // Opens a management window without ShowCreate: takes the kind's flag, then hands the session
    // over to the window. Kind 1 is the DBMs, kind 0 the decisions of the authorising officer.
    std::unique_ptr<TfrmVisuDBMValid> fenetre(int nature) {
        auto s = std::make_unique<TdmGestionDBM>(*state->dm, state->Context(), nature);
        EXPECT_TRUE(s->PrendreFlag());
        auto w = std::make_unique<TfrmVisuDBMValid>(std::move(s), QStringLiteral("Gestion des DBM"));
        // The unique_ptr owns the window. If closing also deleted it, it would be destroyed twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return w;
    }
    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog messages;
    // Declared after messages, hence destroyed before it: the scope never refers to a dialog that
    // is already gone.
    ScopedMessageDialog scope{messages};
    QTemporaryDir dossier;
};

TEST_F(Gestion, EachKindShowsItsTabsAndTreesByState) {
    // One row for each place in the trees. For type I, EDITION_CA decides: N waits for its edition
    // (12), O is edited (11), A stands as a node of its own (10). For type V the results count
    // too: 20 has none yet, 21 was refused by the CA, 22 accepted there and then rejected by the
    // AC.
    c().Execute("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC, "
                "RESULTAT_CA_GLOBAL, RESULTAT_AC_GLOBAL) VALUES "
                "(10, '0750001A', 1, 'I', '2024-01-10', 'A', 'N', NULL, NULL), "
                "(11, '0750001A', 2, 'I', '2024-02-10', 'O', 'N', NULL, NULL), "
                "(12, '0750001A', 3, 'I', '2024-03-10', 'N', 'N', NULL, NULL), "
                "(20, '0750001A', -1, 'V', NULL, 'O', 'N', NULL, NULL), "
                "(21, '0750001A', -1, 'V', NULL, 'A', 'N', 'R', NULL), "
                "(22, '0750001A', 4, 'V', NULL, 'A', 'O', 'A', 'R')");
    auto w = fenetre(1);
    EXPECT_TRUE(w->pcMain->isTabVisible(0));
    EXPECT_TRUE(w->pcMain->isTabVisible(1));
    EXPECT_TRUE(w->pcMain->isTabVisible(2));
    EXPECT_FALSE(w->pcMain->isTabVisible(3));
    QTreeWidgetItem* info = w->arbres[0]->topLevelItem(0);
    EXPECT_EQ(info->text(0), "DBM");
    EXPECT_EQ(w->arbres[0]->currentItem(), info);  // the window opens on the tree's first node
    // The category nodes come first, even the empty one, and the closed decision follows them at
    // the same level.
    EXPECT_EQ(enfants(info), QStringList({"En attente de validation", "En attente d'édition", "Editées",
                                          "DBM n°1 du 10/01/2024"}));
    EXPECT_EQ(enfants(info->child(1)), QStringList{"DBM n°3 du 10/03/2024"});
    EXPECT_EQ(enfants(info->child(2)), QStringList{"DBM n°2 du 10/02/2024"});
    QTreeWidgetItem* vote = w->arbres[1]->topLevelItem(0);
    // The number -1 never reaches the label: rows 20 and 21 read "provisoire" and "refusée", and
    // only row 22, numbered 4, shows its number.
    EXPECT_EQ(enfants(vote), QStringList({"En attente d'édition pour le CA", "En attente d'édition pour les AC",
                                          "DBM refusée", "DBM n°4 (Rejetée)"}));
    EXPECT_EQ(enfants(vote->child(1)), QStringList{"DBM provisoire"});
    EXPECT_EQ(w->arbres[2]->topLevelItem(0)->text(0), "I.OFFICE");

    // A plain node allows nothing but the refresh; the vote category its board edition.
    w->pcMain->setCurrentIndex(1);
    w->arbres[1]->setCurrentItem(vote->child(1));
    EXPECT_FALSE(w->ActionEditCA->isVisible());
    EXPECT_FALSE(w->ActionValidation->isVisible());
    w->arbres[1]->setCurrentItem(vote->child(0));
    EXPECT_TRUE(w->ActionEditCA->isVisible());
    // Row 20 has gone out to the CA but has no result, so its node offers to enter that result and
    // not yet the edition for the AC.
    w->arbres[1]->setCurrentItem(vote->child(1)->child(0));
    EXPECT_TRUE(w->ActionResultCA->isVisible());
    EXPECT_FALSE(w->ActionEditAC->isVisible());

    // Opened while the first window is still alive: each kind has its own flag, so the two do not
    // exclude each other.
    auto ordonnateur = fenetre(0);
    EXPECT_TRUE(ordonnateur->pcMain->isTabVisible(3));
    EXPECT_FALSE(ordonnateur->pcMain->isTabVisible(0));
    EXPECT_EQ(ordonnateur->arbres[3]->topLevelItem(0)->text(0), "Décision Ordonnateur");
}

// The operation lines of an "M" code read "-" where they take and "+" where they give; the grid's
// pop-up reloads the grid after a separator that shows only with the modification.
TEST_F(Gestion, TheGridSignsTheAmountsOfAnMCodeAndOffersItsOwnRefresh) {
    // Without the last argument the operations belong to no decision and are listed as pending.
    // Two operations of two lines each give the four grid rows expected below: rows 0 and 1 for
    // code 33, rows 2 and 3 for code 21.
    EcrireOperation(c(), 1, 1, 33, {{1, "E", "10"}, {2, "R", "10"}});
    EcrireOperation(c(), 2, 2, 21, {{4, "E", "7"}, {1, "R", "7"}});
    auto w = fenetre(1);
    w->pcMain->setCurrentIndex(0);
    ASSERT_TRUE(w->Selectionner(QStringLiteral("En attente de validation")));
    QAbstractItemModel* m = w->grilles[0]->model();
    ASSERT_NE(m, nullptr);
    // The column is looked up by its visible caption, not by a fixed position. Starting from -1
    // lets the assertion stop the test before a missing column is used as an index.
    int depense = -1;
    for (int col = 0; col < m->columnCount(); ++col)
        if (!w->grilles[0]->isColumnHidden(col) && m->headerData(col, Qt::Horizontal).toString() == "Dépense") depense = col;
    ASSERT_GE(depense, 0);
    ASSERT_EQ(m->rowCount(), 4);
    const QString dix = MontantToStr(Currency::fromUnits(10));
    EXPECT_EQ(m->index(0, depense).data().toString(), "-" + dix);
    EXPECT_EQ(m->index(1, depense).data().toString(), "+" + dix);
    // A "P" code's amounts carry no sign.
    EXPECT_EQ(m->index(3, depense).data().toString(), MontantToStr(Currency::fromUnits(7)));

    const QList<QAction*> grille = w->grilles[0]->actions();
    ASSERT_EQ(grille.size(), 3);
    EXPECT_EQ(grille[0], w->ActionModifOperation);
    EXPECT_TRUE(grille[1]->isSeparator());
    EXPECT_EQ(grille[2]->text(), "&Actualiser");
    EXPECT_EQ(grille[2]->toolTip(), "Actualiser grille");
    EXPECT_EQ(grille[2]->statusTip(), "Rafraîchit la liste des opérations de la grille");
    // Compared with the action's own visibility rather than a fixed value: the separator must
    // follow the modification, whichever way that is set.
    EXPECT_EQ(grille[1]->isVisible(), w->ActionModifOperation->isVisible());
    const QList<QAction*> arbre = w->arbres[0]->actions();
    ASSERT_EQ(arbre.size(), 7);
    EXPECT_TRUE(arbre[5]->isSeparator());
    EXPECT_TRUE(arbre[5]->isVisible());  // the validation shows above it
    EXPECT_EQ(arbre[6], w->ActionRafraichir);
    // The tool buttons merge as a group of their own, the refresh set apart.
    const QList<QAction*> outils = w->ToolBarActions();
    ASSERT_EQ(outils.size(), 6);
    EXPECT_TRUE(outils[0]->isSeparator());
    EXPECT_EQ(outils[1], w->ActionValidation);
    EXPECT_EQ(outils[2], w->ActionEditCA);
    EXPECT_EQ(outils[3], w->ActionEditAC);
    EXPECT_TRUE(outils[4]->isSeparator());
    EXPECT_EQ(outils[5], w->ActionRafraichir);

    // The grid's refresh reads the lines again, the tree staying where it is.
    c().Execute("UPDATE LIGNES_OPERATIONS SET MONTANT = 12 WHERE OPERATION_ID = 1");
    // The item itself is kept, not its text: a rebuilt tree could show the same words on a
    // different node.
    QTreeWidgetItem* avant = w->arbres[0]->currentItem();
    grille[2]->trigger();
    EXPECT_EQ(w->arbres[0]->currentItem(), avant);
    // The model is asked for again, because a reload may give the grid another one and the earlier
    // pointer would then be stale.
    m = w->grilles[0]->model();
    EXPECT_EQ(m->index(0, depense).data().toString(), "-" + MontantToStr(Currency::fromUnits(12)));
}

// The validation wizard's internal-contributions page lists each service's 0CINT and 7588 amounts
// above the totals.
TEST_F(Gestion, TheWizardsContributionsPageListsEachService) {
    // The two amounts differ on purpose: 30 goes to the 0CINT column, 80 to the 7588 column, and
    // the page must state the difference, 80 - 30 = 50.
    EcrireOperation(c(), 1, 1, 21, {{6, "R", "30"}, {5, "R", "80"}});
    auto w = fenetre(1);
    TDBMInfos cat = TDBMInfos::CreateCategorie(1);
    TfrmAssistValidDBM a(w->Session(), cat);
    ASSERT_TRUE(a.Pages().contains("Page_Contrib"));
    ASSERT_NE(a.grilleContributions, nullptr);
    QAbstractItemModel* m = a.grilleContributions->model();
    QStringList titres;
    for (int col = 0; col < m->columnCount(); ++col)
        if (!a.grilleContributions->isColumnHidden(col)) titres << m->headerData(col, Qt::Horizontal).toString();
    EXPECT_EQ(titres, QStringList({"Service", "Activité 0CINT", "Compte 7588"}));
    ASSERT_EQ(m->rowCount(), 1);
    QStringList ligne;
    for (int col = 0; col < m->columnCount(); ++col)
        if (!a.grilleContributions->isColumnHidden(col)) ligne << m->index(0, col).data().toString();
    EXPECT_EQ(ligne, QStringList({"AP", MontantToStr(Currency::fromUnits(30)), MontantToStr(Currency::fromUnits(80))}));
    QStringList textes;
    // Pages() and the stacked widget share the same order, so the position of a page's name is
    // also the index of its widget.
    for (QLabel* l : a.pages->widget(a.Pages().indexOf("Page_Contrib"))->findChildren<QLabel*>()) textes << l->text();
    EXPECT_TRUE(textes.contains("Différence : " + MontantToStr(Currency::fromUnits(50))));
}

// Runs the same validation twice on one pending operation, first with a letter that is not
// printed, then with a printed one, and checks the base after each run.
TEST_F(Gestion, TheWizardValidatesOnlyOnceTheLetterIsPrinted) {
    EcrireOperation(c(), 1, 1, 21, {{4, "E", "10"}, {1, "R", "10"}});
    auto w = fenetre(1);
    // The category with its pending line: validation visible and enabled.
    w->pcMain->setCurrentIndex(0);
    ASSERT_TRUE(w->Selectionner(QStringLiteral("En attente de validation")));
    EXPECT_TRUE(w->ActionValidation->isVisible());
    EXPECT_TRUE(w->ActionValidation->isEnabled());

    // Captured by reference below, so changing it between the two calls of Valider changes what
    // the same function does.
    bool imprime = false;
    // Valider calls this function for its wizard, which lets the test drive the pages without a
    // modal loop. It answers 1 when the wizard was accepted and 2 when it was left.
    w->assistantValidation = [&](TDBMInfos& i) {
        TfrmAssistValidDBM a(w->Session(), i);
        EXPECT_EQ(a.windowTitle(), "Assistant de validation des décisions budgétaires modificatives");
        EXPECT_EQ(a.Pages(), QStringList({"Page_0", "Page_1", "Page_2", "Page_3"}));
        a.Suivant();
        EXPECT_EQ(a.PageCourante(), 1);
        EXPECT_FALSE(a.btSuivant->isEnabled());  // the letter first
        report::setHeadless(report::HeadlessSettings{dossier.path(), imprime});
        a.Editer();
        if (!imprime) {
            EXPECT_FALSE(a.btSuivant->isEnabled());
            // The answer has to be queued before reject, which asks its question during the call.
            messages.QueueAnswer(mrYes);  // leave without validating
            a.reject();
            EXPECT_TRUE(messages.Last().text.startsWith(
                QStringLiteral("Quitter \"Assistant de validation des décisions budgétaires modificatives\" sans terminer")));
            return a.result() == QDialog::Accepted ? 1 : 2;
        }
        EXPECT_TRUE(a.btSuivant->isEnabled());
        a.Suivant();
        EXPECT_FALSE(a.btTerminer->isHidden());
        a.Terminer();
        EXPECT_FALSE(a.btFermer->isHidden());
        EXPECT_TRUE(a.btAnnuler->isHidden());
        return a.result() == QDialog::Accepted ? 1 : 2;
    };
    // First run: no decision is created, the operation keeps its null DBM_ID and the budgeted
    // amount stays at 1000.
    w->Valider();
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM DBM"), 0);
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM OPERATIONS_DBM WHERE DBM_ID IS NULL"), 1);
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT BUDGETISE FROM IMPUTATIONS WHERE IMPUTATION_ID = 1"), m("1000"));

    imprime = true;
    ASSERT_TRUE(w->Selectionner(QStringLiteral("En attente de validation")));
    w->Valider();
    // Number 1, type I, edition N in a single string. The 10 of the operation's line on imputation
    // 1 is now in the budget: 1000 + 10 = 1010.
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(NUMERO, TYPE, EDITION_CA) FROM DBM"), "1IN");
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT BUDGETISE FROM IMPUTATIONS WHERE IMPUTATION_ID = 1"), m("1010"));
    // Refreshed: the decision waits for its edition, the branch kept its selection.
    EXPECT_EQ(enfants(w->arbres[0]->topLevelItem(0)->child(1)), QStringList{"DBM n°1 du 15/03/2024"});
    ASSERT_NE(w->Selection(), nullptr);
    // An id of -1 marks a category rather than a decision, so the selection did not jump to the
    // new node.
    EXPECT_EQ(w->Selection()->DBM_ID, -1);
}

TEST_F(Gestion, TheAuthorisingOfficersWizardHasNoLetterAndNamesTheDecision) {
    EcrireOperation(c(), 1, 1, 11, {{4, "E", "10"}, {1, "R", "10"}});
    // A DBM numbered 6 is already there. If both kinds shared one sequence, the wizard would
    // announce 7 and not 1.
    c().Execute("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC) VALUES "
                "(5, '0750001A', 6, 'I', '2024-01-10', 'A', 'N')");
    TdmGestionDBM s(*state->dm, state->Context(), 0);
    TDBMInfos categorie = TDBMInfos::CreateCategorie(4);
    TfrmAssistValidDBM a(s, categorie);
    EXPECT_EQ(a.windowTitle(), "Assistant de validation des décision de l'ordonnateur");
    // Page_1 is the step where the DBM wizard holds back its next button until the letter is
    // printed; without it nothing has to be printed here.
    EXPECT_EQ(a.Pages(), QStringList({"Page_0", "Page_2", "Page_3"}));
    // Numbered apart from the DBMs.
    EXPECT_EQ(a.Numero(), 1);
    const auto* texte = a.pages->widget(0)->findChild<QLabel*>();
    ASSERT_NE(texte, nullptr);
    EXPECT_EQ(texte->text(), "Cet assistant va vous guider pour valider la décision de l'ordonnateur N° 1.");
}

TEST_F(Gestion, ASecondManagementWindowOfTheKindIsRefusedItsFlag) {
    // The flag is held by a bare session with no window, so the refusal comes from the flag alone.
    TdmGestionDBM autre(*state->dm, state->Context(), 1);
    ASSERT_TRUE(autre.PrendreFlag());
    EXPECT_EQ(TfrmVisuDBMValid::ShowCreate(1, QStringLiteral("Gestion des DBM")), nullptr);
    EXPECT_EQ(messages.Last().text,
              "Gestion de DBM impossible !\r\nAutre(s) utilisateur(s) connecté(s) en saisie/gestion de DBM.");
}

// A window whose trees cannot be read says so in the program's words, opens nothing and gives the
// kind's flag back.
TEST_F(Gestion, AManagementWindowThatCannotBeSetUpSaysSoAndGivesItsFlagBack) {
    auto admin = TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("RENAME TABLE DBM TO DBM_ABSENTE");
    const QPointer<TfrmVisuDBMValid> w = TfrmVisuDBMValid::ShowCreate(1, QStringLiteral("Gestion des DBM"));
    // The table gets its name back before anything is checked, so that the queries below and the
    // later tests find it whatever the outcome.
    admin->Execute("RENAME TABLE DBM_ABSENTE TO DBM");
    EXPECT_FALSE(w);
    EXPECT_EQ(messages.Last().text, PrepareMessageText(QStringLiteral("Gestion de DBM impossible !\r\nLes paramètres de "
                                                                      "l'établissement ont été modifiés par un autre "
                                                                      "utilisateur.")));
    // Counts the flags of all kinds for the establishment, so one left behind under another letter
    // would show as well.
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID = '0750001A'"), 0);
    EXPECT_FALSE(state->dm->InTransaction());
}

// The entry window of a kind cannot work beside this program's management window of the same kind
// (they share the kind's flag): the user is asked whether to close it; the other kind's stays.
TEST_F(Gestion, TheEntryWindowOffersToCloseTheManagementWindowOfItsKind) {
    QMainWindow principale;
    auto* zone = new QMdiArea(&principale);
    principale.setCentralWidget(zone);
    QToolBar* outils = principale.addToolBar(QStringLiteral("Outils"));
    MdiChildWindowHost host(zone, outils, 4);
    SetChildWindowHost(&host);
    // A QPointer becomes null when its window is destroyed, which is how the checks below tell a
    // closed window from one still open.
    QPointer<TfrmVisuDBMValid> dbm = TfrmVisuDBMValid::ShowCreate(1, QStringLiteral("Gestion des DBM"));
    QPointer<TfrmVisuDBMValid> ordonnateur =
        TfrmVisuDBMValid::ShowCreate(0, QStringLiteral("Gestion des décisions de l'ordonnateur"));
    ASSERT_TRUE(dbm);
    ASSERT_TRUE(ordonnateur);
    // Counts the flag of the DBM kind only; the other management window, open throughout, does not
    // add to it.
    auto flags = [&] {
        return db::ScalarInteger(c(), "SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID = '0750001A' AND FLAG = 'D'");
    };
    const QString question = PrepareMessageText(QStringLiteral(
        "La saisie des DBM est impossible lorsque la fenêtre de gestion des DBM est ouverte.\r\nVoulez-vous fermer la "
        "fenêtre de gestion des DBM ?"));
    // Answering no leaves everything as it was: no entry window, the management window still open
    // and still holding the flag.
    messages.QueueAnswer(mrNo);
    EXPECT_EQ(TfrmVisuDBM::ShowCreate(1, fmReadWrite), nullptr);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Last().text, question);
    EXPECT_TRUE(dbm);
    EXPECT_EQ(flags(), 1);

    // Answering yes closes the management window first, which frees the flag the entry window then
    // takes. The count stays at 1 while the holder changes.
    messages.QueueAnswer(mrYes);
    QPointer<TfrmVisuDBM> saisie = TfrmVisuDBM::ShowCreate(1, fmReadWrite);
    ASSERT_TRUE(saisie);
    EXPECT_EQ(messages.Last().text, question);
    EXPECT_FALSE(dbm);
    EXPECT_TRUE(ordonnateur);
    EXPECT_EQ(flags(), 1);  // the entry window's now
    // Each opening used up exactly the one answer queued for it, so there was no second question
    // about the other kind's window.
    EXPECT_EQ(messages.PendingAnswers(), 0u);

    host.CloseChild(saisie);
    host.CloseChild(ordonnateur);
    // No event loop runs in the test, so deletions put off with deleteLater are carried out here,
    // before the flags are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The host is a local variable: the program must stop pointing to it before the test returns.
    SetChildWindowHost(nullptr);
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID = '0750001A'"), 0);
}

// The openers are looked up by action name, so a name registered with a different spelling would
// fail here. The name streamed after the check tells which one is missing.
TEST(Ouvertures, EveryActionOfTheDecisionsHasItsOpener) {
    RegisterDecisionWindows();
    for (const char* a : {"ActionDOSaisie", "ActionDBMSaisie", "ActionDOGestion", "ActionDBMGestion", "ActionFondsSaisie",
                          "ActionEtatModifications", "ActionDBMHisto", "ActionBudgetInitialReception"})
        EXPECT_TRUE(TMainForm::HasOpener(QString::fromLatin1(a))) << a;
}

}  // namespace
