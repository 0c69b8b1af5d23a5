// The general-accounting balance's "Voir Rece&ttes", "Voir &Réductions Recettes" and "Voir
// Re&versements": shown only for an establishment that keeps its budget accounts, enabled by the
// account's class and by a budget account carrying such orders, never on the inactive values; "Voir
// Recettes" opens the revenue window read-only on the account's orders and writes nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "db/testing/test_database.h"
#include "framework/message_dialog.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "ledrin/ledger/ui/balance_window.h"
#include "pilvo/expenses/mandating/order_account_links.h"
#include "pilvo/orders/ui/slip_windows.h"
#include "pilvo/testing/recorded_messages.h"
#include "platform/db/statement.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::orders;
using qor::ledrin::ledger::TdmBalances;
using qor::ledrin::ledger::TfrmBalances;

namespace {

// The connection opens on the first call and is kept for the whole run. Every statement of the
// helpers below therefore goes through one session, which is what lets SET FOREIGN_KEY_CHECKS in
// SetUp govern the statements that follow it.
db::Connection& Base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

void Sql(const QString& sql) { Base().Execute(sql); }
// Reads the first column of the first row. No row and a NULL value both come back as a null
// QString, so a caller cannot tell them apart.
QString Texte(const char* sql) {
    auto q = db::OpenStatement(Base(), QString::fromUtf8(sql));
    return q->IsEmpty() || q->Fields(0).IsNull() ? QString() : q->Fields(0).AsString();
}

using qor::pilvo::pilvo_test::Messages;

// General accounts, each with one line so that the balance lists it: number, class, the chart number
// its reference carries, the values it is on.
struct Compte {
    // Serves as the key of the account, of its entry and of the entry's line alike. It must stay
    // within 59001 to 59099, the range SetUp deletes before inserting.
    int id;
    const char* numero;
    const char* classe;
    const char* plan;  // the reference number shared with the budget chart
    // Stored in ECRITURES.VALEURS; an 'I' account is looked up only after the balance has been
    // switched with ChoisirValeurs.
    char valeurs;
};
// Five of the six accounts share chart number 7067, so where their links differ the reason is the
// class or the values, not the budget account. 7062 is the opposite case: same class as 7067, but
// a budget account without orders.
const Compte kComptes[] = {
    {59001, "7067", "7", "7067", 'G'}, {59002, "2067", "2", "7067", 'G'}, {59003, "6067", "6", "7067", 'G'},
    {59004, "4111", "4", "7067", 'G'}, {59005, "7062", "7", "7062", 'G'}, {59006, "8667", "8", "7067", 'I'},
};

// Each test starts with one revenue slip and one reduction slip already generated, a reversal on
// the same budget line, and the three links wired to the real account lookups. Opening is replaced
// by a record in ouverts, so triggering a link shows no window.
class LiensBalanceOrdres : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Qt needs an application object before any widget is built, hence its place here, ahead
        // of every test.
        qor::testing::EnsureApplication("test_balance_order_links");
        qor::testing::SeedEstablishments();
    }
    void SetUp() override {
        // With the checks off, the tables can be emptied without ordering them from child to
        // parent. They come back on before the inserts.
        Sql(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "COMPTES", "COMPTES_REFERENCES",
                              "RECETTES_SAISIES", "RECETTES_IMPUTATIONS", "MEMOIRES", "RECTIFS_MEMOIRE", "FACTURES_EXT",
                              "AVOIRS_EXT", "ORDRES_RECETTES", "ORDRES_ANNUL_RECETTES", "ANNULS_RECETTES_SAISIES",
                              "BORDEREAUX", "REJETS", "REVERSEMENTS"})
            Sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // The three ledger tables lose only the test's own id range; their other rows stay.
        Sql(QStringLiteral("DELETE FROM LIGNES_ECRITURES WHERE LIGNE_ECRITURE_ID BETWEEN 59001 AND 59099"));
        Sql(QStringLiteral("DELETE FROM ECRITURES WHERE ECRITURE_ID BETWEEN 59001 AND 59099"));
        Sql(QStringLiteral("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID BETWEEN 59001 AND 59099"));
        Sql(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
        for (const char* s : {
                 "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                 "ORDRE) VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1)",
                 "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'R')",
                 "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
                 "(7067, '7067', 'Participations', 'R'), (7062, '7062', 'Prestations', 'R')",
                 "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 7067, '0750001A'), "
                 "(2, 7062, '0750001A')",
                 "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, RECETTES_EN_COURS) VALUES "
                 "(1, 11, 1, 1000), (2, 11, 2, 1000)",
                 // A revenue and a reduction waiting on 7067 only; 7062's revenue has no order.
                 "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, REFERENCE, DEBITEUR, NB_PIECES, "
                 "MONTANT) VALUES (1, '0750001A', 'REF1', 'ELEVE', 1, 150)",
                 "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) "
                 "VALUES (1, 1, 1, 150)",
                 "INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, ETABLISSEMENT_ID, IMPUTATION_ID, MONTANT, "
                 "DEBITEUR, REFERENCE, NB_PIECES) VALUES (1, '0750001A', 1, 10, 'ELEVE', 'RED1', 1)",
                 // A reversal with its order on the same budget account.
                 "INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, MONTANT, IMPUTATION_ID, "
                 "ORDRE_REVERSEMENT_ID) VALUES (1, '0750001A', 5, 1, 59001)",
             })
            Sql(QString::fromUtf8(s));
        for (const Compte& c : kComptes) {
            // MIN without GROUP BY yields exactly one row, so the account is inserted once even if
            // the plan holds the number several times; if it holds none, the reference is NULL.
            // Account 2067, for example, is looked up by :P = 7067 and so carries the reference of
            // 7067.
            db::Run(Base(),
                    QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, "
                                   "LIBELLE, CLASSE) SELECT :ID, '0750001A', MIN(COMPTE_REFERENCE_ID), :N, 'Compte', :C "
                                   "FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = :P"),
                    {{QStringLiteral("ID"), c.id},
                     {QStringLiteral("N"), QString::fromLatin1(c.numero)},
                     {QStringLiteral("C"), QString::fromLatin1(c.classe)},
                     {QStringLiteral("P"), QString::fromLatin1(c.plan)}});
            // The entry reuses the account's id, and its VALEURS decides on which values the
            // account has a movement.
            db::Run(Base(),
                    QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, ORIGINE) VALUES "
                                   "(:ID, '0750001A', :V, 'OC')"),
                    {{QStringLiteral("ID"), c.id}, {QStringLiteral("V"), QString(QLatin1Char(c.valeurs))}});
            db::Run(Base(),
                    QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, "
                                   "NUMERO_LIGNE, DEBIT) VALUES (:ID, :ID2, :ID3, 1, 10)"),
                    {{QStringLiteral("ID"), c.id}, {QStringLiteral("ID2"), c.id}, {QStringLiteral("ID3"), c.id}});
        }
        // Must outlive whatever is built on its dm: the two modules below are locals, and the
        // tests' balances go before TearDown resets it.
        state = std::make_unique<qor::testing::ProgramState>();
        TdmBordereauxRecette recettes(*state->dm, state->Context());
        recettes.ConstruireArbreBordereaux();
        // Generation turns the waiting entries into orders, and the callback agrees to every id. A
        // fatal failure here leaves SetUp and gtest skips the test body, so no test runs on a
        // half-built slip.
        ASSERT_EQ(recettes.EditionBordereau([](std::int64_t) { return true; }).issue, TIssueGeneration::Cree);
        TdmBordereauxReduction reductions(*state->dm, state->Context());
        ASSERT_EQ(reductions.EditionBordereau([](std::int64_t) { return true; }).issue, TIssueGeneration::Cree);
        // The links are registered on the class, not on a window. They apply to balances built
        // later and stay until TearDown replaces them.
        for (const char* action : {"ActionVoirRecettes", "ActionVoirReducRecettes", "ActionVoirReversements"}) {
            const QString nom = QString::fromLatin1(action);
            // nom is captured by value because it changes on each turn of the loop, while this is
            // captured for state and ouverts, so the hooks must not outlive the fixture.
            TfrmBalances::SetLienOrdres(nom, {[this, nom](const QString& compteCgId) {
                                                  auto& c = state->dm->MyConnection();
                                                  const QString e = QStringLiteral("0750001A");
                                                  // The action's name picks the lookup. Revenues and
                                                  // reductions are tested by name and the last return
                                                  // serves the one remaining action, so a fourth name
                                                  // in the loop would need its own branch.
                                                  if (nom == QLatin1String("ActionVoirRecettes"))
                                                      return pilvo::mandating::CompteBudgetRecettes(c, e, compteCgId);
                                                  if (nom == QLatin1String("ActionVoirReducRecettes"))
                                                      return pilvo::mandating::CompteBudgetReducRecettes(c, e, compteCgId);
                                                  return pilvo::mandating::CompteBudgetReversements(c, e, compteCgId);
                                              },
                                              [this, nom](const QString& libelle) { ouverts << nom + libelle; }});
        }
    }
    void TearDown() override {
        // The registered hooks hold a pointer to this fixture, which gtest destroys after each
        // test; empty ones take their place first.
        for (const char* action : {"ActionVoirRecettes", "ActionVoirReducRecettes", "ActionVoirReversements"})
            TfrmBalances::SetLienOrdres(QString::fromLatin1(action), {});
        // The establishments are seeded once for the suite, so a 'O' left by BudgetTenu would
        // carry over to the next test.
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_BUD = 'N' WHERE ETABLISSEMENT_ID = '0750001A'"));
        state.reset();
    }
    // Writes 'O' or 'N' and then reloads the establishment held in memory, which would otherwise
    // keep the earlier setting. The tests call it before building the balance.
    void BudgetTenu(bool oui) {
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_BUD = '%1' WHERE ETABLISSEMENT_ID = '0750001A'")
                .arg(oui ? QLatin1Char('O') : QLatin1Char('N')));
        state->etablissement.Load(QStringLiteral("0750001A"));
    }
    // Looks at one depth only: root, class, account. The number is matched as a prefix of the
    // first column, the first match wins, and nullptr means the account is not listed. The tree
    // must already have its root item.
    static QTreeWidgetItem* Noeud(TfrmBalances& b, const QString& numero) {
        QTreeWidgetItem* racine = b.Arbre()->topLevelItem(0);
        for (int i = 0; i < racine->childCount(); ++i)
            for (int j = 0; j < racine->child(i)->childCount(); ++j)
                if (racine->child(i)->child(j)->text(0).startsWith(numero)) return racine->child(i)->child(j);
        return nullptr;
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    // One element per opened link, the action name and the label joined without a separator, in
    // the order of the triggers.
    QStringList ouverts;
};

TEST_F(LiensBalanceOrdres, VisibleAndEnabledByClassBudgetAccountsAndValues) {
    // A single visibles covers the three actions, since visibility does not vary by kind, while
    // enabling is expected separately for each. The 8667 row shows the difference: its links are
    // visible yet all disabled.
    struct Cas {
        const char* numero;
        bool budget;
        char valeurs;
        bool visibles, recettes, reductions, reversements;
    } cas[] = {
        {"7067", true, 'G', true, true, true, false},     // class 7: revenues, not reversals
        {"2067", true, 'G', true, true, true, true},      // class 2 follows every kind
        {"6067", true, 'G', true, false, false, true},    // class 6: reversals only
        {"4111", true, 'G', true, false, false, true},    // class 4: reversals only
        {"7062", true, 'G', true, false, false, false},   // no budget account carries an order
        {"7067", false, 'G', false, false, false, false},  // the budget accounts are kept elsewhere
        {"8667", true, 'I', true, false, false, false},   // the inactive values (root 86)
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.numero);
        BudgetTenu(c.budget);
        TfrmBalances balance(nullptr, std::make_unique<TdmBalances>(*state->dm, state->Context()));
        // The 'G' rows keep the values the window opens on.
        if (c.valeurs == 'I') balance.ChoisirValeurs(QLatin1Char('I'));
        QTreeWidgetItem* n = Noeud(balance, QString::fromLatin1(c.numero));
        // n is dereferenced below, so a missing account ends the whole test, later rows included.
        ASSERT_NE(n, nullptr);
        balance.Selectionner(n);
        // The pointers are fetched once and read again after the second selection, so the same
        // action objects have to be updated when the selection moves.
        QAction* recettes = balance.Action(QStringLiteral("ActionVoirRecettes"));
        QAction* reductions = balance.Action(QStringLiteral("ActionVoirReducRecettes"));
        QAction* reversements = balance.Action(QStringLiteral("ActionVoirReversements"));
        EXPECT_EQ(recettes->isVisible(), c.visibles);
        EXPECT_EQ(reductions->isVisible(), c.visibles);
        EXPECT_EQ(reversements->isVisible(), c.visibles);
        EXPECT_EQ(recettes->isEnabled(), c.recettes);
        EXPECT_EQ(reductions->isEnabled(), c.reductions);
        EXPECT_EQ(reversements->isEnabled(), c.reversements);
        // The class node never offers them.
        balance.Selectionner(n->parent());
        // For 2067 all three links were enabled just before, so this also checks that moving to
        // the class node turns them off again.
        EXPECT_FALSE(recettes->isEnabled());
        EXPECT_FALSE(reductions->isEnabled());
        EXPECT_FALSE(reversements->isEnabled());
    }
}

// Works in two halves: the links of the balance are triggered and recorded, then the real windows
// are opened directly with a label of the same form.
TEST_F(LiensBalanceOrdres, VoirRecettesListsTheAccountsOrdersWritingNothing) {
    Messages messages;
    // In place before any window is built, so that warnings land in messages, where the test can
    // read them.
    ScopedMessageDialog scoped(messages);
    BudgetTenu(true);
    // Count and sum are joined in one text, so an order added, removed or given another amount
    // changes it. It is compared again once the window has been opened.
    const QString avant = Texte("SELECT CONCAT(COUNT(*), '/', SUM(MONTANT)) FROM ORDRES_RECETTES");
    {
        TfrmBalances balance(nullptr, std::make_unique<TdmBalances>(*state->dm, state->Context()));
        balance.Selectionner(Noeud(balance, QStringLiteral("7067")));
        balance.Action(QStringLiteral("ActionVoirRecettes"))->trigger();
        balance.Action(QStringLiteral("ActionVoirReducRecettes"))->trigger();
    }
    // Comparing the whole list checks the order and that each trigger opened its link once.
    EXPECT_EQ(ouverts, (QStringList{QStringLiteral("ActionVoirRecettes7067 - Participations"),
                                    QStringLiteral("ActionVoirReducRecettes7067 - Participations")}));

    // The window the link opens: read-only, on the account.
    TfrmVisuBordereauxRecette* w = TfrmVisuBordereauxRecette::ShowCreate(
        QStringLiteral("LEDRIN"), 1, QStringLiteral("7067 - Participations"), TfrmVisuBordereauxOrdres::UnCompte);
    ASSERT_NE(w, nullptr);
    // Takes ownership once the pointer is known not to be null, so the window is deleted at the
    // end of the test whichever expectation fails.
    std::unique_ptr<TfrmVisuBordereauxRecette> garde(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Documents de Recettes - 0750001A"));
    EXPECT_FALSE(w->Pages->isTabVisible(TfrmVisuBordereauxOrdres::PageDocuments));
    EXPECT_EQ(w->cbSearch->currentText(), QStringLiteral("7067 - Participations"));
    // The single revenue entry of 150 on 7067 is the whole total.
    EXPECT_EQ(w->edTotalgrille->text(), QStringLiteral("150.00"));
    EXPECT_FALSE(w->ActionExtraire->isVisible());
    EXPECT_EQ(Texte("SELECT CONCAT(COUNT(*), '/', SUM(MONTANT)) FROM ORDRES_RECETTES"), avant);
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();

    // An account the selection does not list: the warning, and the window closes.
    TfrmVisuBordereauxReduction* r = TfrmVisuBordereauxReduction::ShowCreate(
        QStringLiteral("LEDRIN"), 1, QStringLiteral("7062 - Prestations"), TfrmVisuBordereauxOrdres::UnCompte);
    EXPECT_EQ(r, nullptr);
    // The list was empty a few lines above, so equality proves that exactly one warning was given.
    EXPECT_EQ(messages.textes,
              QStringList{QStringLiteral("Pas de réduction de recette à afficher pour 7062 - Prestations")});
}

}  // namespace
