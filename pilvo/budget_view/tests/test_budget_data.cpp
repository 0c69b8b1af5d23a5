// The budget view's data against the base: the tree's sides, services, domains and budget lines with
// their budgets and available amounts, the service lists and the flat table of the "Tableau" tab,
// the budget balance worked out by hand, and the three prints pinned by their page dumps.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

#include "db/testing/printers.h"
#include "framework/globals.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/budget_view/budget_data.h"
#include "pilvo/budget_view/budget_reports.h"
#include "pilvo/budget_view/tests/budget_view_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/db/db_error.h"
#include "platform/report/document.h"

using namespace qor::pilvo::budget_view;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// Takes whole currency units, which covers every amount of the fixture but not cents; the one
// check on cents builds its value with Currency::fromRaw instead.
Currency E(std::int64_t units) {
    return Currency::fromUnits(units);
}

// Amounts group their thousands with a narrow no-break space: written here as a plain one.
QString lisible(QString t) {
    // Only U+202F is replaced, in the by-value copy. Used for searches with literals typed in the
    // tests; the reference files are compared with the raw dump, narrow spaces included.
    return t.replace(QChar(0x202F), QLatin1Char(' '));
}

// Opened on the first call and kept for the whole run. The tests write their rows through this
// connection, while the code under test reads through state->dm, so a change made here has to be
// visible there before the next check.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// Compares a page dump with pilvo/budget_view/tests/data/<name>.txt; QOR_UPDATE_REFERENCES=1
// rewrites the reference. Empty when they agree, else the first line that differs.
QString comparerReference(const QString& nom, const QString& dump) {
    // QOR_SOURCE_DIR must name the source tree; when it is unset the path starts at /pilvo and the
    // reference is not found.
    const QString chemin = QString::fromLocal8Bit(qgetenv("QOR_SOURCE_DIR")) +
                           QStringLiteral("/pilvo/budget_view/tests/data/") + nom + QStringLiteral(".txt");
    // Only the exact value 1 turns on rewriting. Nothing is compared in that mode, so the caller's
    // diff check passes whatever the dump holds, and the rewritten file has to be read before it
    // is kept.
    if (qgetenv("QOR_UPDATE_REFERENCES") == "1") {
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write ") + chemin;
        // Written as UTF-8 without the Text flag, so line ends stay a single \n on every platform,
        // which is what the split below expects.
        f.write(dump.toUtf8());
        return {};
    }
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("no reference ") + chemin;
    const QStringList voulu = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList obtenu = dump.split(QLatin1Char('\n'));
    // Runs to the longer of the two lists; value(i) past the end gives an empty string, so a
    // missing line shows up as a difference unless the other side's line is empty too. Extra blank
    // lines at the end therefore go unnoticed. The two texts go into one arg call so that a %3
    // inside the expected line is not taken for a placeholder.
    for (qsizetype i = 0; i < std::max(voulu.size(), obtenu.size()); ++i)
        if (voulu.value(i) != obtenu.value(i))
            return QStringLiteral("line %1: expected «%2», got «%3»")
                .arg(i + 1)
                .arg(voulu.value(i), obtenu.value(i));
    return {};
}

// Gives each test a freshly rebuilt budget and a new TdmBudget on it, so a test may update rows or
// switch the budget to provisional without putting anything back.
class BudgetView : public ::testing::Test {
  protected:
    // Runs once, before the first SetUp: CreerBudget inserts rows carrying establishment codes but
    // does not create the establishments, and it turns the foreign key checks back on before
    // inserting.
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_budget_data");  // fonts of the prints
        SeedEstablishments();
    }
    // MasqueMontant is a global: setting it here fixes the two decimals and the thousands grouping
    // that the expected texts rely on, such as "2 050.00".
    void SetUp() override {
        budget_view_test::CreerBudget(base());
        state = std::make_unique<ProgramState>();
        MasqueMontant = QStringLiteral("0,.00");
        dm = std::make_unique<TdmBudget>(*state->dm, state->Context());
    }
    // dm was built from *state->dm and the state's context, so it goes first, while both still
    // exist.
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // Declared before dm, so that the members' implicit destruction also runs in the order
    // TearDown uses.
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmBudget> dm;
};

// Looks at direct children only and returns the first whose text matches, or null. The node still
// belongs to the tree, so the pointer is valid only while the tree lives; tests that dereference
// the result at once count on the fixture containing that node.
const TNoeudArbre* fils(const TNoeudArbre& n, const QString& texte) {
    for (const auto& f : n.fils)
        if (f->texte == texte) return f.get();
    return nullptr;
}

// Keeps the order of the tree, so comparing the result with a list pins the order of the nodes as
// well as their presence.
QStringList textes(const TNoeudArbre& n) {
    QStringList t;
    for (const auto& f : n.fils) t << f->texte;
    return t;
}

}  // namespace

// Checks the same figures at three levels: the root carries both sides, each side node carries its
// own side only, and each service must agree with the sum of the budget lines below it.
TEST_F(BudgetView, TreeGivesEachSideItsServicesWithTheirTotals) {
    const auto arbre = dm->ConstruireArbre();
    ASSERT_EQ(textes(*arbre), (QStringList{"Dépenses", "Recettes"}));
    const TInfoNode& racine = *arbre->info;
    EXPECT_EQ(racine.Utilisation, cbLesDeux);
    // 2050 (AP) + 4100 (SRH) + 760 (OPC). The 9999 of the other establishment would show here at
    // once if the selection by establishment were lost.
    EXPECT_EQ(racine.Depenses, E(6910));
    EXPECT_EQ(racine.Recettes, E(7542));
    EXPECT_EQ(racine.SommeDisponible(cbDepenses), E(5745));
    EXPECT_EQ(racine.SommeDisponible(cbRecettes), E(7402));
    EXPECT_EQ(racine.Disponible, Currency());  // the root's stays 0
    // A service used on both sides stands under each side; the other establishment's never.
    const TNoeudArbre& dep = *arbre->Groupe(cbDepenses);
    const TNoeudArbre& rec = *arbre->Groupe(cbRecettes);
    // Sorted by code: the fixture creates the services as AP, SRH, OPC, so insertion order would
    // fail here.
    EXPECT_EQ(textes(dep), (QStringList{"AP", "OPC", "SRH"}));
    EXPECT_EQ(textes(rec), (QStringList{"AP", "OPC", "SRH"}));
    EXPECT_EQ(dep.info->Depenses, E(6910));
    EXPECT_EQ(dep.info->Recettes, Currency());
    EXPECT_EQ(dep.info->Disponible, E(5745));
    EXPECT_EQ(rec.info->Recettes, E(7542));
    EXPECT_EQ(rec.info->Disponible, E(7402));

    struct Service {
        int cote;
        const char* code;
        std::int64_t budget, disponible;
    };
    // AP on the expense side has 2050 - (100 + 50 + 20 - 5) = 1885 available, reversals giving
    // credit back. On the revenue side it has 1297 - (100 - 10 + 50) = 1157, cancelled receipts
    // counting as not received.
    for (const Service& s :
         {Service{cbDepenses, "AP", 2050, 1885}, Service{cbDepenses, "SRH", 4100, 3100},
          Service{cbDepenses, "OPC", 760, 760}, Service{cbRecettes, "AP", 1297, 1157},
          Service{cbRecettes, "SRH", 5030, 5030}, Service{cbRecettes, "OPC", 1215, 1215}}) {
        SCOPED_TRACE(std::string(s.code) + (s.cote == cbDepenses ? " D" : " R"));
        const TNoeudArbre* n = fils(*arbre->Groupe(s.cote), QString::fromLatin1(s.code));
        // An ASSERT, since the checks below dereference the node; the trace above names the
        // service and side that is missing.
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->niveau, 2);
        EXPECT_EQ(n->image,
                  s.cote == cbDepenses ? TNoeudArbre::imServiceDepense : TNoeudArbre::imServiceRecette);
        EXPECT_EQ(n->info->Montant, E(s.budget));
        EXPECT_EQ(n->info->Disponible, E(s.disponible));
        // The budget lines below the service add up to the service.
        EXPECT_EQ(n->info->SommeBudget(s.cote), E(s.budget));
        EXPECT_EQ(n->info->SommeDisponible(s.cote), E(s.disponible));
    }
}

// Expense lines add up per domain and activity whatever their accounts; revenue lines keep theirs.
TEST_F(BudgetView, BudgetLinesOfAServiceAndOfItsDomains) {
    const auto arbre = dm->ConstruireArbre();
    // ap and the nodes taken from it below are references into arbre, which must stay in scope to
    // the end of the test.
    const TNoeudArbre& ap = *fils(*arbre->Groupe(cbDepenses), QStringLiteral("AP"));
    struct Ligne {
        const char* domaine;
        const char* activite;
        const char* compte;
        std::int64_t budget, disponible;
    };
    // Compares by position, so the order of the lines matters too. The size is asserted first
    // because the loop indexes Enfants by the expected list; a failed ASSERT leaves only this
    // lambda and the test carries on with its next check.
    const auto verifier = [](const TInfoNode& n, const std::vector<Ligne>& attendu) {
        ASSERT_EQ(n.Enfants.size(), attendu.size());
        for (size_t i = 0; i < attendu.size(); ++i) {
            const TInfoNode& l = *n.Enfants[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(l.DomaineCode, QString::fromUtf8(attendu[i].domaine));
            EXPECT_EQ(l.ActiviteCode, QString::fromUtf8(attendu[i].activite));
            EXPECT_EQ(l.CompteNumero, QString::fromUtf8(attendu[i].compte));
            EXPECT_EQ(l.Montant, E(attendu[i].budget));
            EXPECT_EQ(l.Disponible, E(attendu[i].disponible));
            EXPECT_GT(l.ImputationId, 0);
        }
    };
    // The last row merges accounts 6068 and 6011 of PEDA/13LAB: 1000 + 500 = 1500 budgeted and 835
    // + 500 = 1335 available. The account stays empty, since no single one would be right for the
    // sum.
    verifier(*ap.info, {{"OP-SPE", "0AMOR", "", 200, 200},
                        {"OP-SPE", "0PROV1", "", 50, 50},
                        {"PEDA", "12SOR", "", 300, 300},
                        {"PEDA", "13LAB", "", 1500, 1335}});
    const TNoeudArbre& apR = *fils(*arbre->Groupe(cbRecettes), QStringLiteral("AP"));
    // The three PEDA/13LAB lines stay apart and follow their account number. For 7067 the
    // available amount is 800 - (100 - 10) - 50 = 660.
    verifier(*apR.info, {{"PEDA", "12SOR", "7811", 20, 20},
                         {"PEDA", "13LAB", "1021", 77, 77},
                         {"PEDA", "13LAB", "7067", 800, 660},
                         {"PEDA", "13LAB", "7441", 400, 400}});
    // A domain whose lines are all out of use is still a node, with nothing below it.
    EXPECT_EQ(textes(ap), (QStringList{"OP-SPE", "PEDA", "VIDE"}));
    const TNoeudArbre& peda = *fils(ap, QStringLiteral("PEDA"));
    EXPECT_EQ(peda.niveau, 3);
    // A domain node keeps the code of its service in Code; its own domain is in the Domaine
    // fields.
    EXPECT_EQ(peda.info->Code, QStringLiteral("AP"));
    EXPECT_EQ(peda.info->DomaineLibelle, QStringLiteral("Pédagogie"));
    // The domain holds the service's own lines cut down to that domain, with the same merged
    // amounts, so both levels must add up accounts in the same way.
    verifier(*peda.info, {{"PEDA", "12SOR", "", 300, 300}, {"PEDA", "13LAB", "", 1500, 1335}});
    EXPECT_TRUE(fils(ap, QStringLiteral("VIDE"))->info->Enfants.empty());
}

// The fixture can only show that no service comes twice, as its three services all have both
// sides; the handmade rows further down show the filtering by side.
TEST_F(BudgetView, ServiceListsTakeAServiceOfBothSidesOnce) {
    const auto services = dm->ServicesListes();
    struct Cas {
        int selection;
        QStringList lignes;
    };
    // One list serves the four selections. Its order is not that of the codes, unlike the tree's:
    // OPC comes last, which matches both the reference ids and the service types G, S, Z.
    const QStringList tout{"AP - Activités pédagogiques", "SRH - Restauration",
                           "OPC - Opérations en capital"};
    for (const Cas& k :
         {Cas{slTout, tout}, Cas{slDepenses, tout}, Cas{slRecettes, tout}, Cas{slService, tout}}) {
        SCOPED_TRACE(k.selection);
        QStringList lignes;
        for (const TLigneService& l : LignesServices(services, k.selection)) lignes << l.texte;
        EXPECT_EQ(lignes, k.lignes);
    }
    // Only the expense side of a service of one side shows under "Les dépenses"; an empty label reads
    // "(Sans libellé)".
    const std::vector<TServiceListe> lignes{
        {"1", "AP", "Activités", "D"}, {"1", "AP", "Activités", "R"}, {"2", "BO", "", "R"}};
    // Service 1 has a row for each side and must give one line in either list; service 2 exists on
    // the revenue side only, so it must be absent from the expense list.
    QStringList dep, rec;
    for (const TLigneService& l : LignesServices(lignes, slDepenses)) dep << l.texte;
    // Joining the id to the text checks that each line still carries the reference id by which a
    // selected service is found.
    for (const TLigneService& l : LignesServices(lignes, slRecettes))
        rec << l.texte + "=" + l.serviceReferenceId;
    EXPECT_EQ(dep, (QStringList{"AP - Activités"}));
    EXPECT_EQ(rec, (QStringList{"AP - Activités=1", "BO - (Sans libellé)=2"}));
}

TEST_F(BudgetView, FlatTableBySelectionAndLevel) {
    const auto arbre = dm->ConstruireArbre();
    // Joins the cells of a row with bars, so an empty cell shows as two bars in a row:
    // "AP|Dépenses|2 050.00||1 885.00" has no revenue forecast.
    const auto cellules = [](const std::vector<TLigneTableau>& lignes) {
        QStringList out;
        for (const TLigneTableau& l : lignes) out << lisible(l.cellules.join(QLatin1Char('|')));
        return out;
    };
    // Without detail there is one row per side and service, in the order of the tree. The budget
    // goes into the column of its own side and the other one stays empty, while the available
    // amount shares one column.
    EXPECT_EQ(cellules(LignesTableau(*arbre, slTout, {}, false, false)),
              (QStringList{"AP|Dépenses|2 050.00||1 885.00", "OPC|Dépenses|760.00||760.00",
                           "SRH|Dépenses|4 100.00||3 100.00", "AP|Recettes||1 297.00|1 157.00",
                           "OPC|Recettes||1 215.00|1 215.00", "SRH|Recettes||5 030.00|5 030.00"}));
    EXPECT_EQ(ColonnesTableau(slTout, false),
              (QStringList{"Service", "Utilisation", "Ouvertures de crédits", "Prévisions de recettes", "Disponible"}));
    // "Les dépenses" in detail: no account column.
    EXPECT_EQ(ColonnesTableau(slDepenses, true),
              (QStringList{"Service", "Domaines", "Activités", "Ouvertures de crédits",
                           "Prévisions de recettes", "Disponible"}));
    // With one side selected the "Utilisation" column goes too, so the domain follows the service
    // directly.
    EXPECT_EQ(cellules(LignesTableau(*arbre, slDepenses, {}, true, false)).first(),
              QStringLiteral("AP|OP-SPE|0AMOR|200.00||200.00"));
    // One service in detail: the account column, empty on its expense lines; both sides of it.
    EXPECT_EQ(ColonnesTableau(slService, true).at(4), QStringLiteral("Comptes"));
    // The service is given by its reference id, "1" for AP, not by its code. Each row has eight
    // cells: the fifth is the account, blank on expense rows, and the next two are the credits and
    // the forecasts.
    EXPECT_EQ(cellules(LignesTableau(*arbre, slService, QStringLiteral("1"), true, true)),
              (QStringList{"AP|Dépenses|OP-SPE|0AMOR||200.00||200.00", "AP|Dépenses|OP-SPE|0PROV1||50.00||50.00",
                           "AP|Dépenses|PEDA|12SOR||300.00||300.00", "AP|Dépenses|PEDA|13LAB||1 500.00||1 335.00",
                           "AP|Recettes|PEDA|12SOR|7811||20.00|20.00", "AP|Recettes|PEDA|13LAB|1021||77.00|77.00",
                           "AP|Recettes|PEDA|13LAB|7067||800.00|660.00",
                           "AP|Recettes|PEDA|13LAB|7441||400.00|400.00"}));
    // "Un service" with no service chosen: an empty table.
    EXPECT_TRUE(LignesTableau(*arbre, slService, {}, false, false).empty());
}

// The balance from its five sums: each row as worked out by hand.
TEST(BudgetBalance, RowsWorkedOutByHand) {
    // od to ri are the inputs, in the order CalculerEquilibre takes them: operating expenses,
    // operating revenue, adjustments, capital uses, capital resources. The other fields are
    // expected results; a single total is enough because uses and resources must balance.
    struct Cas {
        const char* nom;
        std::int64_t od, orr, a, ei, ri;
        std::int64_t resultat, caf;
        bool estCaf;
        std::int64_t iafEmploi, cafRessource;
        bool augmentation;
        std::int64_t fdrEmploi, fdrRessource, total;
    };
    // First row: 1000 - 900 = 100, plus 50 gives a CAF of 150; resources 100 + 150 = 250 against
    // uses of 300 leave 50 to draw. Second row: -100 + 80 = -20, an IAF of 20; uses 300 + 20 = 320
    // against resources of 400 leave an increase of 80. At zero the result counts as a CAF and as
    // an increase.
    const Cas cas[] = {
        {"drawing on working capital", 900, 1000, 50, 300, 100, 100, 150, true, 0, 150, false, 0, 50, 300},
        {"IAF and an increase", 1000, 900, 80, 300, 400, -100, -20, false, 20, 0, true, 80, 0, 400},
        {"everything at zero", 0, 0, 0, 0, 0, 0, 0, true, 0, 0, true, 0, 0, 0},
        {"IAF and a drawing", 500, 400, 0, 50, 0, -100, -100, false, 100, 0, false, 0, 150, 150},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        const TEquilibre e = CalculerEquilibre(E(k.od), E(k.orr), E(k.a), E(k.ei), E(k.ri));
        // resultat and caf keep their sign; iafEmploi holds the same shortfall as a positive use,
        // so -20 in one goes with 20 in the other.
        EXPECT_EQ(e.resultat, E(k.resultat));
        EXPECT_EQ(e.caf, E(k.caf));
        EXPECT_EQ(e.estCaf, k.estCaf);
        EXPECT_EQ(e.iafEmploi, E(k.iafEmploi));
        EXPECT_EQ(e.cafRessource, E(k.cafRessource));
        EXPECT_EQ(e.augmentationFdr, k.augmentation);
        EXPECT_EQ(e.fdrEmploi, E(k.fdrEmploi));
        EXPECT_EQ(e.fdrRessource, E(k.fdrRessource));
        EXPECT_EQ(e.totalEmplois, E(k.total));
        EXPECT_EQ(e.totalRessources, E(k.total));
        // Both columns of the financing table add up to their total.
        EXPECT_EQ(e.emploisInvestissement + e.iafEmploi + e.fdrEmploi, e.totalEmplois);
        EXPECT_EQ(e.ressourcesInvestissement + e.cafRessource + e.fdrRessource, e.totalRessources);
    }
}

// Here the five sums come from the base, so this test covers how lines are sorted into operating,
// adjustment and capital, where the previous one covers only the arithmetic.
TEST_F(BudgetView, BalanceOfTheFixtureBudgetEqualsTheFiguresWorkedOutByHand) {
    const TEquilibre e = dm->Equilibre();
    // Operating sums leave out OPC: 6910 - 760 = 6150 and 7542 - 1215 = 6327. Account 1391 of OPC
    // is not a capital resource, and 1021 under AP stays operating revenue. The drawing is 760 -
    // (215 + 477) = 68.
    const std::pair<const char*, std::pair<Currency, Currency>> lignes[] = {
        {"operating expenses", {e.depensesFonctionnement, E(6150)}},
        {"operating revenue", {e.recettesFonctionnement, E(6327)}},
        {"result", {e.resultat, E(177)}},
        {"adjustments 200 + 50 + 100 - 30 - 20", {e.corrections, E(300)}},
        {"CAF", {e.caf, E(477)}},
        {"capital uses 700 + 60", {e.emploisInvestissement, E(760)}},
        {"capital resources 150 + 40 + 25", {e.ressourcesInvestissement, E(215)}},
        {"CAF as a resource", {e.cafRessource, E(477)}},
        {"drawing on working capital", {e.fdrRessource, E(68)}},
        {"uses", {e.totalEmplois, E(760)}},
        {"resources", {e.totalRessources, E(760)}},
    };
    for (const auto& [nom, valeurs] : lignes) EXPECT_EQ(valeurs.first, valeurs.second) << nom;
    EXPECT_TRUE(e.estCaf);
    EXPECT_FALSE(e.augmentationFdr);
    // Cents stay exact: a cent more on an operating revenue line moves the CAF by that cent.
    base().Execute("UPDATE IMPUTATIONS SET BUDGETISE = BUDGETISE + 0.01 WHERE IMPUTATION_ID = 11");
    // fromRaw counts ten-thousandths of a unit, so 4770100 is 477.01: the result becomes 177.01
    // and the adjustments stay at 300.
    EXPECT_EQ(dm->Equilibre().caf, Currency::fromRaw(4770100));
}

// A computation that fails half way raises: no figure comes back to be printed.
TEST_F(BudgetView, BalanceWhoseComputationFailsRaisesAndPreparesNoPrint) {
    // Hiding a table that the balance reads makes its query fail for real. The rename goes through
    // the admin connection, apart from the one under test.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE COMPTES_REFERENCES TO COMPTES_REFERENCES_CACHES");
    // A destructor puts the table back on every way out of the test body. Without it the next
    // SetUp would fail, since CreerBudget deletes from and inserts into this table.
    struct Remettre {
        ~Remettre() { qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE COMPTES_REFERENCES_CACHES TO COMPTES_REFERENCES"); }
    } remettre;
    EXPECT_THROW(dm->Equilibre(), db::DbError);
    // Declared outside the EXPECT_THROW so that it can be looked at afterwards: when the
    // preparation throws, the assignment never happens and etat stays null.
    TImpressionBudget i;
    EXPECT_THROW(i = PreparerEquilibre(*dm), db::DbError);
    EXPECT_EQ(i.etat, nullptr);
    // The read left no transaction open.
    EXPECT_FALSE(state->dm->InTransaction());
}

// One service has the same title as the whole budget; only the selections of a single side change
// the wording.
TEST_F(BudgetView, ListTitleFollowsTheSelectionAndTheBudgetsState) {
    EXPECT_EQ(dm->TitreListe(slTout), QStringLiteral("LISTE DU BUDGET EXECUTOIRE EN COURS"));
    EXPECT_EQ(dm->TitreListe(slDepenses), QStringLiteral("LISTE DES DEPENSES DU BUDGET EXECUTOIRE EN COURS"));
    EXPECT_EQ(dm->TitreListe(slRecettes), QStringLiteral("LISTE DES RECETTES DU BUDGET EXECUTOIRE EN COURS"));
    EXPECT_EQ(dm->TitreListe(slService), QStringLiteral("LISTE DU BUDGET EXECUTOIRE EN COURS"));
    EXPECT_FALSE(dm->BudgetProvisoire());
    // The same dm is kept across the rebuild, so the checks below also prove that the state of the
    // budget is read again and not remembered from the first call.
    budget_view_test::CreerBudget(base(), true);
    EXPECT_TRUE(dm->BudgetProvisoire());
    EXPECT_EQ(dm->TitreListe(slRecettes), QStringLiteral("LISTE DES RECETTES DU BUDGET PROVISOIRE EN COURS"));
}

// ---- the prints ----

TEST_F(BudgetView, GlobalListPrintsEachSideWithItsTotals) {
    // i has to outlive the rendering, as the report reads its rows from the query held beside it.
    TImpressionBudget i = PreparerGlobal(*dm, slTout);
    const auto document = i.etat->render();
    // Asserted, because page 0 is read on its own further down.
    ASSERT_EQ(document->pageCount(), 1);
    const QString diff = comparerReference(QStringLiteral("global"), document->textDump());
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    EXPECT_EQ(i.etat->documentName(), QStringLiteral("LISTE DU BUDGET EXECUTOIRE EN COURS"));
    const QString page = lisible(document->pageTextDump(0));
    // Each side in words once, then its totals: budget and the side's own available amount.
    EXPECT_EQ(page.count(QStringLiteral("Dépenses")), 1);
    // The search is case-sensitive, so the capitals of a title such as "LISTE DES RECETTES" do not
    // add to the count.
    EXPECT_EQ(page.count(QStringLiteral("Recettes")), 1);
    for (const char* total : {"6 910.00", "5 745.00", "7 542.00", "7 402.00"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(total))) << total;
    EXPECT_FALSE(page.contains(QStringLiteral("XX")));
    // Only one side when asked.
    TImpressionBudget r = PreparerGlobal(*dm, slRecettes);
    const QString recettes = lisible(r.etat->render()->textDump());
    EXPECT_FALSE(recettes.contains(QStringLiteral("Dépenses")));
    EXPECT_TRUE(recettes.contains(QStringLiteral("LISTE DES RECETTES DU BUDGET EXECUTOIRE EN COURS")));
}

TEST_F(BudgetView, DetailedListOfOneServicePrintsEachSideOnItsOwnPages) {
    const auto arbre = dm->ConstruireArbre();
    // The node comes from the expense side, yet both sides are printed: it only serves to name the
    // service.
    const TInfoNode& ap = *fils(*arbre->Groupe(cbDepenses), QStringLiteral("AP"))->info;
    TImpressionBudget i = PreparerDetail(*dm, slService, &ap);
    const auto document = i.etat->render();
    ASSERT_EQ(document->pageCount(), 2);
    const QString diff = comparerReference(QStringLiteral("detail_service"), document->textDump());
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    const QString depenses = lisible(document->pageTextDump(0));
    const QString recettes = lisible(document->pageTextDump(1));
    EXPECT_TRUE(depenses.contains(QStringLiteral("Ouvertures de crédits pour un service")));
    EXPECT_TRUE(recettes.contains(QStringLiteral("Prévisions de recettes pour un service")));
    // The account column only on revenue pages; expense accounts added per domain and activity.
    EXPECT_FALSE(depenses.contains(QStringLiteral("Compte")));
    EXPECT_TRUE(recettes.contains(QStringLiteral("Compte")));
    EXPECT_TRUE(depenses.contains(QStringLiteral("1 500.00")));
    EXPECT_FALSE(depenses.contains(QStringLiteral("6068")));
    // Each side ends with its own general total; the line out of use is left out.
    EXPECT_EQ(depenses.count(QStringLiteral("TOTAL GENERAL")), 1);
    EXPECT_EQ(recettes.count(QStringLiteral("TOTAL GENERAL")), 1);
    EXPECT_FALSE(depenses.contains(QStringLiteral("VIDE")));
    // The service code on its first line only; the domain where it changes.
    EXPECT_EQ(depenses.count(QRegularExpression(QStringLiteral(" AP\\n"))), 1);
    EXPECT_EQ(depenses.count(QRegularExpression(QStringLiteral(" PEDA\\n"))), 1);
}

TEST_F(BudgetView, DetailedListOfEverythingTotalsEachServiceAndEachSide) {
    // No node is needed, since only the selection of one service reads it. The two pages are the
    // two sides: the three services of a side follow one another on its page.
    TImpressionBudget i = PreparerDetail(*dm, slTout, nullptr);
    const auto document = i.etat->render();
    ASSERT_EQ(document->pageCount(), 2);
    const QString diff = comparerReference(QStringLiteral("detail_tout"), document->textDump());
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    const QString depenses = lisible(document->pageTextDump(0));
    // Budget and available amount of each service, then of the side. OPC gives a single entry
    // because nothing is spent on it: 760 in both columns.
    for (const char* somme :
         {"2 050.00", "1 885.00", "4 100.00", "3 100.00", "760.00", "6 910.00", "5 745.00"})
        EXPECT_TRUE(depenses.contains(QString::fromLatin1(somme))) << somme;
    EXPECT_FALSE(depenses.contains(QStringLiteral("pour un service")));
}

TEST_F(BudgetView, BalancePrintsItsTwoBoxes) {
    TImpressionBudget i = PreparerEquilibre(*dm);
    const auto document = i.etat->render();
    ASSERT_EQ(document->pageCount(), 1);
    const QString diff = comparerReference(QStringLiteral("equilibre"), document->textDump());
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    EXPECT_EQ(i.etat->documentName(), QStringLiteral("Equilibre budgétaire"));
    const QString page = lisible(document->pageTextDump(0));
    EXPECT_FALSE(page.contains(QStringLiteral("Page n°")));
    for (const char* t : {"Rappel de la section de fonctionnement", "Tableau prévisonnel de financement",
                          "Prélèvements sur fonds de roulement", "Opérations d'investissement"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(t))) << t;
    // An IAF: the use side carries it, the resource side the year's zero.
    base().Execute("UPDATE IMPUTATIONS SET BUDGETISE = 10000 WHERE IMPUTATION_ID = 7");
    // The temporary print lives to the end of this full expression, long enough for the render and
    // the dump; only the text is kept.
    const QString iaf = lisible(PreparerEquilibre(*dm).etat->render()->textDump());
    // Searched as a whole cell, so a longer label that merely contains the letters does not
    // satisfy it; the full dump is shown on failure.
    EXPECT_TRUE(iaf.contains(QStringLiteral(" IAF\n"))) << iaf.toStdString();
    EXPECT_TRUE(iaf.contains(QStringLiteral("5 523.00")));  // 300 + 6327 - 12150, as a use
}
