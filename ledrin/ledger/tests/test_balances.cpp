// The balance figures against the real server: a tiny chart of its own, entries written directly.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/tools.h"
#include "ledrin/ledger/balance_report.h"
#include "ledrin/ledger/balances.h"
#include "balance_fixture.h"
#include "support_ledger.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace ledger_test;

namespace {

// Turns whole currency units into a Currency, so expected figures read as plain numbers: E(60) is
// sixty units, not sixty of the raw steps in which amounts are held.
Currency E(long long units) { return Currency::fromUnits(units); }

// Amount of a cell; an empty cell reads as nullopt.
std::optional<long long> unites(const TGrilleBalance& g, int c, int r) {
    // Montant gives the number behind a cell, not its displayed text. Nothing there means an empty
    // cell, which the tests keep apart from a cell holding 0. The division by kScale is an integer
    // one and drops any fraction, so the comparison is made in whole units.
    const auto m = g.Montant(c, r);
    if (!m) return std::nullopt;
    return m->raw() / Currency::kScale;
}

// gtest builds a new fixture object for each test: poste first, then dm, and only then does SetUp
// run PreparerBalance. dm therefore already exists when the base is prepared, and must not be
// expected to have read anything from it while being constructed.
class Balances : public ::testing::Test {
  protected:
    void SetUp() override { balance_test::PreparerBalance(); }
    Poste poste;
    // Built from *poste.dm, so it has to stay declared after poste. Members are constructed in
    // declaration order and destroyed in reverse, which keeps poste alive for as long as dm
    // exists.
    TdmBalances dm{*poste.dm, College()};
};

// Solde takes the side asked for, then the debit and the credit. With 100 and 40, side 'D' gives
// 100 - 40 = 60 and side 'C' gives zero rather than -40; with 10 and 50, side 'C' gives 40. A
// letter that is neither side gives zero too.
TEST_F(Balances, SoldeGivesTheSideThatExceedsOnly) {
    EXPECT_EQ(TdmBalances::Solde(QLatin1Char('D'), E(100), E(40)), E(60));
    EXPECT_EQ(TdmBalances::Solde(QLatin1Char('C'), E(100), E(40)), Currency());
    EXPECT_EQ(TdmBalances::Solde(QLatin1Char('C'), E(10), E(50)), E(40));
    EXPECT_EQ(TdmBalances::Solde(QLatin1Char('X'), E(10), E(50)), Currency());
}

// Each case: lines on the accounts of the fixture, then the Détail row of one class of the root grid
// (opening, operation, total on each side, balances) and the TOTAL row. -1 = empty cell.
struct CasClasse {
    const char* nom;
    std::vector<balance_test::Ligne> lignes;
    QString classe;
    // Debit opening, operation and total, then the same three for credit, then the debit balance
    // and the credit balance. Column 0 holds the label, so column n is found at index n - 1.
    std::array<long long, 8> attendu;   // columns 1..8 of the class row
    // Same order as the class row, but without the -1 convention: a total cell must hold a number,
    // 0 included.
    std::array<long long, 8> total;     // columns 1..8 of the total row
};

TEST_F(Balances, RootDetailRowsAndTotalsAreTheSumsOfTheLines) {
    using balance_test::Ligne;
    // An empty cell and a 0 differ. In the first case the opening credit is 0 because a "BE" line
    // exists with a credit of 0; in the second no "BE" line exists, so the opening cells are
    // empty. That second case also shows the balances: 4111 gives 100 - 40 = 60 debit and 4112
    // gives 50 - 10 = 40 credit, so the class shows 60 and 40, where netting 110 against 90 would
    // show 20. In the fourth, the 7 without origin reaches the total debit but neither the opening
    // nor the operation column.
    const std::vector<CasClasse> cas = {
        {"opening then operations on one account",
         {{"4111", "BE", 100, 0}, {"4111", "OC", 0, 40}},
         "4", {100, 0, 100, 0, 40, 40, 60, 0}, {100, 0, 100, 0, 40, 40, 60, 0}},
        {"class balance adds each account's balance, never nets the class",
         {{"4111", "OC", 100, 0}, {"4111", "OC", 0, 40}, {"4112", "OC", 10, 0}, {"4112", "OC", 0, 50}},
         "4", {-1, 110, 110, -1, 90, 90, 60, 40}, {0, 110, 110, 0, 90, 90, 60, 40}},
        {"a BLOUV account's opening entry is an operation",
         {{"890", "BE", 0, 100}, {"80", "OC", 5, 0}},
         "8", {-1, 5, 5, -1, 100, 100, 5, 100}, {0, 5, 5, 0, 100, 100, 5, 100}},
        {"an entry without origin counts in the totals only",
         {{"512", nullptr, 7, 0}, {"512", "BE", 0, 2}},
         "5", {0, -1, 7, 2, -1, 2, 5, 0}, {0, 0, 7, 2, 0, 2, 5, 0}},
        {"inactive values and other establishments stay out of the general values",
         {{"861", "BE", 30, 0}, {"4111", "OC", 1, 0}, {"X4111", "OC", 999, 0}},
         "4", {-1, 1, 1, -1, 0, 0, 1, 0}, {0, 1, 1, 0, 0, 0, 1, 0}},
    };
    for (const CasClasse& c : cas) {
        SCOPED_TRACE(c.nom);
        // SetUp runs once for the whole test, not once per case, so the lines of the previous case
        // have to be removed here or they would add to the next sums.
        balance_test::ViderLignes();
        for (const auto& l : c.lignes) balance_test::Ecrire(l);
        // No class is added under this root, yet the grid still gets its class row: the root
        // grid's figures come from the lines in the base and not from the nodes of the tree.
        TNoeudBalance racine(QStringLiteral("Globale"));
        TGrilleBalance g;
        // The two letters are separate choices. The first is the kind of values, 'G' general or
        // 'I' inactive; the second is the presentation, 'D' for Détail or 'G' for Total. The same
        // 'G' thus means different things by position.
        dm.RemplirGrilleGlobale(racine, g, QLatin1Char('G'), QLatin1Char('D'));
        // Appends the total to a grid that is already filled, so it must come after the filling
        // and be given the same presentation. The last argument goes with the grid's level: 0 here
        // for the root, 1 for a class, 2 for an account.
        TdmBalances::AjouterLigneTotal(g, QLatin1Char('D'), 0);
        // One class row, then the empty row, then the total.
        ASSERT_EQ(g.RowCount(), 2 + 1 + 1 + 1);
        // Détail has two heading rows, so the class stands in row 2, the blank row in 3 and the
        // total in 4. The row count is asserted beforehand, so these cells are read only when the
        // grid has that shape.
        EXPECT_EQ(g.Cell(0, 2), c.classe);
        EXPECT_EQ(g.Cell(0, 3), QString());
        EXPECT_EQ(g.Cell(0, 4), QStringLiteral("TOTAL:"));
        for (int col = 1; col <= 8; ++col) {
            const long long a = c.attendu[static_cast<size_t>(col - 1)];
            // A negative expectation becomes nullopt, so a cell showing 0 where nothing was summed
            // fails just as a wrong amount would.
            EXPECT_EQ(unites(g, col, 2), a < 0 ? std::nullopt : std::optional<long long>(a)) << "col " << col;
            EXPECT_EQ(unites(g, col, 4), c.total[static_cast<size_t>(col - 1)]) << "total col " << col;
        }
    }
}

TEST_F(Balances, TotalPresentationOfAllClassesAndOfTheInactiveValues) {
    for (const auto& l : balance_test::JeuComplet()) balance_test::Ecrire(l);
    TNoeudBalance racine(QStringLiteral("Globale"));
    TGrilleBalance g;
    dm.RemplirGrilleGlobale(racine, g, QLatin1Char('G'), QLatin1Char('G'));
    TdmBalances::AjouterLigneTotal(g, QLatin1Char('G'), 0);
    // Heading, three classes, blank row, total. The Total presentation has a single heading row,
    // so classes start at row 1 and the total is in row 5. Its amount columns are debit, credit,
    // debit balance and credit balance.
    ASSERT_EQ(g.RowCount(), 1 + 3 + 1 + 1);
    EXPECT_EQ(g.Cell(0, 0), QStringLiteral("Classe"));
    const QStringList classes{g.Cell(0, 1), g.Cell(0, 2), g.Cell(0, 3)};
    EXPECT_EQ(classes, (QStringList{"4", "5", "8"}));
    // 4: 4111 100/40, 4112 10/50 -> balances 60 and 40; 5: 7/2; 8: 80 5/0 and 890 0/100.
    EXPECT_EQ(unites(g, 3, 1), 60);
    EXPECT_EQ(unites(g, 4, 1), 40);
    // Debits by class: 110 + 7 + 5 = 122. The credits of the next check are 90 + 2 + 100 = 192.
    EXPECT_EQ(unites(g, 1, 5), 122);
    EXPECT_EQ(unites(g, 2, 5), 192);
    // Debit balances of 4111, 512 and 80. They are added side by side with the credit balances of
    // 4112 and 890 below, and not netted against them.
    EXPECT_EQ(unites(g, 3, 5), 60 + 5 + 5);
    EXPECT_EQ(unites(g, 4, 5), 40 + 100);
    // Amounts are shown with grouping and the year's decimals but totalled from the numbers.
    EXPECT_EQ(g.Cell(2, 5), MontantToStr(E(192)));

    // The inactive values go to a grid of their own. Account 861 is the one that feeds it, and its
    // 30 appears under class 8, although the class 8 row of the general grid leaves it out.
    TGrilleBalance gi;
    dm.RemplirGrilleGlobale(racine, gi, QLatin1Char('I'), QLatin1Char('G'));
    EXPECT_EQ(gi.Cell(0, 1), QStringLiteral("8"));
    EXPECT_EQ(unites(gi, 1, 1), 30);
}

TEST_F(Balances, EmptyEstablishmentShowsOnlyTheTotalRowAndTheInactiveZeroRow) {
    TNoeudBalance racine(QStringLiteral("Globale"));
    // AjouterClasse adds a node only when the class has something to show, so with no lines at all
    // the eight calls leave the root without children.
    for (const char* k : {"1", "2", "3", "4", "5", "6", "7", "8"}) dm.AjouterClasse(racine, QString::fromLatin1(k));
    EXPECT_EQ(racine.Count(), 0);
    TGrilleBalance g;
    dm.RemplirGrilleGlobale(racine, g, QLatin1Char('G'), QLatin1Char('G'));
    TdmBalances::AjouterLigneTotal(g, QLatin1Char('G'), 0);
    // Heading, blank row and total. The total is still written, and its debit is 0 and not an
    // empty cell.
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cell(0, 2), QStringLiteral("TOTAL:"));
    EXPECT_EQ(unites(g, 1, 2), 0);
    TGrilleBalance total, detail;
    // With nothing to sum, the inactive values still get a class 8 row at zero in the Total
    // presentation, while in Détail the label cell of the first row under the headings stays
    // blank.
    dm.RemplirGrilleGlobale(racine, total, QLatin1Char('I'), QLatin1Char('G'));
    EXPECT_EQ(total.Cell(0, 1), QStringLiteral("8"));
    EXPECT_EQ(unites(total, 1, 1), 0);
    dm.RemplirGrilleGlobale(racine, detail, QLatin1Char('I'), QLatin1Char('D'));
    EXPECT_EQ(detail.Cell(0, 2), QString());
}

TEST_F(Balances, TreeHoldsTheAccountsWithLinesUnderTheirValueKind) {
    for (const auto& l : balance_test::JeuComplet()) balance_test::Ecrire(l);
    TNoeudBalance general(QStringLiteral("Globale")), inactif(QStringLiteral("Globale"));
    // Eight classes are asked for and three are kept, 4, 5 and 8, so the index of a node is its
    // place among the classes kept and not its class number: class 8 is Item(2).
    for (const char* k : {"1", "2", "3", "4", "5", "6", "7", "8"}) dm.AjouterClasse(general, QString::fromLatin1(k));
    // The key "88" asks for the inactive values of class 8. The node it creates reads "Classe 8",
    // like the general one, and differs by the accounts it holds: 861 alone.
    dm.AjouterClasse(inactif, QStringLiteral("88"));
    ASSERT_EQ(general.Count(), 3);
    EXPECT_EQ(general.Item(0).Text(), QStringLiteral("Classe 4"));
    const TNoeudBalance& c8 = general.Item(2);
    ASSERT_EQ(c8.Count(), 2);  // 80 and 890, never 861; 4113 has no line
    EXPECT_EQ(c8.Item(0).Text(), QStringLiteral("80"));
    EXPECT_EQ(c8.Item(1).Data()->libelle, QStringLiteral("Bilan d'ouverture"));
    ASSERT_EQ(inactif.Count(), 1);
    EXPECT_EQ(inactif.Item(0).Text(), QStringLiteral("Classe 8"));
    ASSERT_EQ(inactif.Item(0).Count(), 1);
    EXPECT_EQ(inactif.Item(0).Item(0).Text(), QStringLiteral("861"));
    // Levels count down from the root: the root is 0, a class 1 and an account 2. The last
    // argument of AjouterLigneTotal follows the same numbers in these tests.
    EXPECT_EQ(inactif.Item(0).Item(0).Level(), 2);
}

TEST_F(Balances, ClassAndAccountGrids) {
    for (const auto& l : balance_test::JeuComplet()) balance_test::Ecrire(l);
    TNoeudBalance racine(QStringLiteral("Globale"));
    dm.AjouterClasse(racine, QStringLiteral("4"));
    const TNoeudBalance& classe = racine.Item(0);
    TGrilleBalance g;
    // The class grid has one row per account: 4111 in row 1 and 4112 in row 2, then the blank row
    // 3 and the total in row 4.
    dm.RemplirGrilleClasse(classe, g, QLatin1Char('G'), QLatin1Char('G'));
    TdmBalances::AjouterLigneTotal(g, QLatin1Char('G'), 1);
    EXPECT_EQ(g.Cell(0, 0), QStringLiteral("N° compte"));
    EXPECT_EQ(g.Cell(0, 1), QStringLiteral("4111"));
    EXPECT_EQ(unites(g, 3, 1), 60);
    EXPECT_EQ(unites(g, 4, 2), 40);
    EXPECT_EQ(unites(g, 3, 4), 60);  // class total: the rows' balances added
    EXPECT_EQ(unites(g, 4, 4), 40);

    // One account: the total row's balances are those of its summed sides.
    TGrilleBalance a;
    // Item(1) is 4112, with 10 in debit and 50 in credit. In Détail the balances are columns 7 and
    // 8, so the account row and the total row both give 50 - 10 = 40 in column 8, and the total
    // row 0 in column 7.
    dm.RemplirGrilleCompte(classe.Item(1), a, QLatin1Char('G'), QLatin1Char('D'));
    TdmBalances::AjouterLigneTotal(a, QLatin1Char('D'), 2);
    EXPECT_EQ(a.Cell(0, 2), QStringLiteral("4112"));
    EXPECT_EQ(unites(a, 8, 2), 40);
    EXPECT_EQ(unites(a, 8, 4), 40);
    EXPECT_EQ(unites(a, 7, 4), 0);

    // An account whose lines went away since the tree was built takes no row.
    balance_test::SupprimerLignes("4111");
    // The node of 4111 is still in the tree, so its absence from the grid shows that the sums are
    // read again at each filling. The grid is reused as well: the rows of the first filling and
    // its total are gone, and 4112 moves up to row 1.
    dm.RemplirGrilleClasse(classe, g, QLatin1Char('G'), QLatin1Char('G'));
    EXPECT_EQ(g.Cell(0, 1), QStringLiteral("4112"));
    EXPECT_EQ(g.RowCount(), 3);
}

TEST_F(Balances, PrintSelectionFollowsTheLayoutsClassOptions) {
    for (const auto& l : balance_test::JeuComplet()) balance_test::Ecrire(l);
    // One option per class, class n at index n - 1. Option 1 prints the class with its accounts.
    const std::array<int, 8> tout{1, 1, 1, 1, 1, 1, 1, 1};
    auto comptes = [](const std::vector<TLigneImpression>& v) {
        QStringList out;
        for (const auto& l : v) out << l.compte;
        return out;
    };
    // The two leading numbers are an account id and a layout id, and -1 means none. The accounts
    // come back in the order of their numbers as text, so "80" precedes "890". 861 is absent
    // because only the general values are asked for.
    EXPECT_EQ(comptes(dm.SelectionImpression(-1, -1, QLatin1Char('G'), QLatin1Char('G'), tout)),
              (QStringList{"4111", "4112", "512", "80", "890"}));
    // The detailed print leaves out an account whose lines have no origin (512 has one "BE" line).
    const auto d = dm.SelectionImpression(-1, -1, QLatin1Char('G'), QLatin1Char('D'), tout);
    EXPECT_EQ(comptes(d), (QStringList{"4111", "4112", "512", "80", "890"}));
    EXPECT_EQ(d[2].debit, Currency());  // 512: only its "BE" credit of 2 counts
    EXPECT_EQ(d[2].credit, E(2));
    // In the detailed selection the debit is rebuilt as opening plus operation, which is why the 7
    // without origin on 512 does not reach it.
    EXPECT_EQ(d[0].debit, d[0].debitBE + d[0].debitOP);

    // Class 4 "Sélection" with 4112 listed, class 8 "-".
    balance_test::Sql("INSERT INTO BALANCES (BALANCE_ID, ETABLISSEMENT_ID, CODE) VALUES (7, '0750002B', 'B7')");
    balance_test::Sql(QStringLiteral("INSERT INTO BALANCES_COMPTES VALUES (7, %1)").arg(balance_test::Id("4112")));
    // Index 3 is class 4, with option 4 for the listed accounts only; index 7 is class 8, with
    // option 3, which leaves the class out. Class 5 keeps option 1, so 512 still prints beside
    // 4112.
    const std::array<int, 8> perso{1, 1, 1, 4, 1, 1, 1, 3};
    EXPECT_EQ(comptes(dm.SelectionImpression(-1, 7, QLatin1Char('G'), QLatin1Char('G'), perso)),
              (QStringList{"4112", "512"}));
    // One account, whatever its value kind.
    EXPECT_EQ(comptes(dm.SelectionImpression(balance_test::Id("861"), -1, QLatin1Char('G'), QLatin1Char('G'), tout)),
              QStringList{"861"});
}

// The printed report as pdftotext lays it out.
QString imprimer(TdmBalances& dm, QChar presentation, const TChoixImpression& choix) {
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does,
    // hence the statics. The application is created at most once, and not at all when the program
    // already has one; rendering text needs its fonts.
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    const auto lignes =
        dm.SelectionImpression(choix.compteId, choix.balanceId, QLatin1Char('G'), presentation, choix.classes);
    // The page heading is filled by hand, so the texts looked for in the PDF do not depend on the
    // state of the program.
    TEntetePage entete;
    entete.etablissementId = QStringLiteral("0750002B");
    entete.patronyme = QStringLiteral("COLLEGE");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    entete.departement = QStringLiteral("PARIS");
    auto etat = CreerEtatBalance(lignes, QLatin1Char('G'), presentation, choix, entete);
    // The directory is deleted when this object goes out of scope, so the PDF has to be read
    // before the function returns.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("balance.pdf"));
    etat->printToPdf(pdf);
    QProcess p;
    // "-layout" keeps the columns of a printed row on one line of text, which the search by line
    // relies on, and the final "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The line of the text that holds `cle` (empty when none).
QString ligneDe(const QString& texte, const QString& cle) {
    // Returns the first line that matches. simplified() reduces each run of blanks to one, so the
    // expected lines are written with single spaces whatever the column widths.
    for (const QString& l : texte.split(QLatin1Char('\n')))
        if (l.contains(cle)) return l.simplified();
    return QString();
}

TEST_F(Balances, PrintedReportsCarryTheLinesClassTotalsAndGrandTotals) {
    for (const auto& l : balance_test::JeuComplet()) balance_test::Ecrire(l);
    struct Cas {
        const char* nom;
        QChar presentation;
        TChoixImpression choix;
        QStringList lignes;    // expected lines (simplified), each found by its first word
        QStringList absents;   // texts that must not print
    };
    TChoixImpression tout, classe2, unCompte;
    // Option 2 for class 4: its total is printed without its accounts.
    classe2.classes = {1, 1, 1, 2, 1, 1, 1, 1};
    unCompte.compteId = balance_test::Id("4112");
    // The detailed grand total leaves out the 7 without origin, so its debit is 100 + 15 = 115
    // where the Total presentation has 122. The balances move with it: 512 becomes a credit of 2
    // instead of a debit of 5, giving 60 + 5 = 65 and 40 + 2 + 100 = 142, against 70 and 140. A
    // class reduced to its own total still counts in full in the grand total, and a single account
    // prints neither total.
    const std::vector<Cas> cas = {
        {"detail", QLatin1Char('D'), tout,
         {"4111 100.00 0.00 100.00 0.00 40.00 40.00 60.00 0.00",
          "890 0.00 0.00 0.00 0.00 100.00 100.00 0.00 100.00",
          "Total général 100.00 15.00 115.00 2.00 190.00 192.00 65.00 142.00"},
         {"Total des classes"}},
        {"total", QLatin1Char('G'), tout,
         {"4111 - Clients A 100.00 40.00 60.00 0.00", "Total de la classe : 4 110.00 90.00 60.00 40.00",
          "Total général 122.00 192.00 70.00 140.00"},
         {"Bilans Entrée"}},
        {"class 4 as its total alone", QLatin1Char('G'), classe2,
         {"Total de la classe : 4 110.00 90.00 60.00 40.00", "Total général 122.00 192.00 70.00 140.00"},
         {"4111 - Clients A", "Clients B"}},
        {"one account", QLatin1Char('G'), unCompte, {"4112 - Clients B 10.00 50.00 0.00 40.00"},
         {"Total de la classe", "Total général"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString texte = imprimer(dm, c.presentation, c.choix);
        EXPECT_TRUE(texte.contains(c.presentation == QLatin1Char('D') ? QStringLiteral("Balance (Détail)")
                                                                      : QStringLiteral("Balance (Total)")));
        EXPECT_TRUE(texte.contains(QStringLiteral("Etablissement : 0750002B")));
        EXPECT_TRUE(texte.contains(QStringLiteral("DEPARTEMENT : PARIS")));
        for (const QString& l : c.lignes) {
            // "Total" alone would match both the class total and the grand total, so those lines
            // are looked up by their first two words. Others use the first word and a blank, so
            // that a number is not found as the beginning of a longer one.
            const QString debut = l.section(QLatin1Char(' '), 0, 1);
            EXPECT_EQ(ligneDe(texte, l.section(QLatin1Char(' '), 0, 0) == QLatin1String("Total") ? debut : l.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')), l)
                << texte.toStdString();
        }
        for (const QString& a : c.absents) EXPECT_FALSE(texte.contains(a)) << a.toStdString();
    }
}

}  // namespace

namespace {

// The balance's sums as they were computed before the lines carried their entry's origin: from the
// accounts, each line joined to its entry. Kept word for word as the reference the faster reading
// must match.
const char* kAncienneRequete =
    "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, C.CLASSE, "
    "SUM(L.DEBIT) AS DEBIT, SUM(L.CREDIT) AS CREDIT, "
    "SUM(CASE WHEN E.ORIGINE = 'BE' AND B.COMPTE_REFERENCE_ID IS NULL THEN L.DEBIT END) AS DEBITBE, "
    "SUM(CASE WHEN E.ORIGINE = 'BE' AND B.COMPTE_REFERENCE_ID IS NULL THEN L.CREDIT END) AS CREDITBE, "
    "SUM(CASE WHEN E.ORIGINE IS NOT NULL AND (E.ORIGINE <> 'BE' OR B.COMPTE_REFERENCE_ID IS NOT NULL) "
    "    THEN L.DEBIT END) AS DEBITOP, "
    "SUM(CASE WHEN E.ORIGINE IS NOT NULL AND (E.ORIGINE <> 'BE' OR B.COMPTE_REFERENCE_ID IS NOT NULL) "
    "    THEN L.CREDIT END) AS CREDITOP, "
    "SUM(CASE WHEN E.ORIGINE = 'BE' THEN L.DEBIT END) AS DEBITBEO, "
    "SUM(CASE WHEN E.ORIGINE = 'BE' THEN L.CREDIT END) AS CREDITBEO, "
    "SUM(CASE WHEN E.ORIGINE <> 'BE' THEN L.DEBIT END) AS DEBITOPO, "
    "SUM(CASE WHEN E.ORIGINE <> 'BE' THEN L.CREDIT END) AS CREDITOPO "
    "FROM COMPTES_CG C "
    "JOIN LIGNES_ECRITURES L ON L.COMPTE_CG_ID = C.COMPTE_CG_ID "
    "JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
    "LEFT JOIN FONCTION_COMPTE B ON B.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND B.FONCTION_ID = 'BLOUV' "
    "WHERE C.ETABLISSEMENT_ID = '0750002B' %1 "
    "GROUP BY C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, C.CLASSE ORDER BY C.NUMERO";

// "null" keeps a sum over no amount distinct from a sum of zero, and raw() compares the stored
// value without rounding.
std::string texte(const std::optional<Currency>& c) { return c ? std::to_string(c->raw()) : "null"; }

// One account's sums as a line of text, every figure to the unit of the stored amounts.
std::string enTexte(const TSommesCompte& s) {
    return std::to_string(s.compteId) + " " + s.numero.toStdString() + " " + s.libelle.toStdString() + " " +
           s.classe.toStdString() + " | " + texte(s.debit) + " " + texte(s.credit) + " | " + texte(s.debitBE) + " " +
           texte(s.creditBE) + " " + texte(s.debitOP) + " " + texte(s.creditOP) + " | " +
           texte(s.debitBEOrigine) + " " + texte(s.creditBEOrigine) + " " + texte(s.debitOPOrigine) + " " +
           texte(s.creditOPOrigine);
}

// The condition is placed in the WHERE clause after the establishment test, so it must begin with
// AND. One text per account comes back, in the order of the account numbers.
std::vector<std::string> ancienneBalance(const QString& condition) {
    db::Query q(&balance_test::Connexion(), QString::fromLatin1(kAncienneRequete).arg(condition));
    q.Open();
    std::vector<std::string> out;
    // A NULL sum stays empty instead of becoming zero, since the difference is part of what is
    // compared.
    const auto f = [&q](const char* n) -> std::optional<Currency> {
        const db::Field& c = q.FieldByName(QString::fromLatin1(n));
        if (c.IsNull()) return std::nullopt;
        return c.AsCurrency();
    };
    for (q.First(); !q.Eof(); q.Next()) {
        TSommesCompte s;
        s.compteId = q.FieldByName(QStringLiteral("COMPTE_CG_ID")).AsLargeInt();
        s.numero = q.FieldByName(QStringLiteral("NUMERO")).AsString().trimmed();
        s.libelle = q.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed();
        s.classe = q.FieldByName(QStringLiteral("CLASSE")).AsString().trimmed();
        s.debit = f("DEBIT");
        s.credit = f("CREDIT");
        s.debitBE = f("DEBITBE");
        s.creditBE = f("CREDITBE");
        s.debitOP = f("DEBITOP");
        s.creditOP = f("CREDITOP");
        // These four go by the entry's origin alone, while the four above also look at the BLOUV
        // function. For a BLOUV account a "BE" line is therefore counted in debitOP or creditOP
        // and, here, in debitBEOrigine or creditBEOrigine.
        s.debitBEOrigine = f("DEBITBEO");
        s.creditBEOrigine = f("CREDITBEO");
        s.debitOPOrigine = f("DEBITOPO");
        s.creditOPOrigine = f("CREDITOPO");
        out.push_back(enTexte(s));
    }
    return out;
}

// The order is kept, so comparing two of these lists also checks that the accounts come in the
// same order.
std::vector<std::string> enTextes(const std::vector<TSommesCompte>& v) {
    std::vector<std::string> out;
    for (const TSommesCompte& s : v) out.push_back(enTexte(s));
    return out;
}

}  // namespace

// 100 000 lines over every kind of account of the fixture (plain, BLOUV, inactive value, another
// establishment's), entries of origin BE, OC, OR and none, amounts with cents and tenths of cents:
// each account's sums are those of the join of lines to entries, row by row, for the general values,
// the inactive values, one class and one account; and still after entries change origin.
TEST_F(Balances, SumsMatchTheLinesJoinedToTheirEntriesOnAGeneratedBase) {
    using balance_test::Sql;
    // The origin follows seq MOD 4: entry 600001 gets OC, 600002 none, 600003 OR, 600004 BE. Each
    // thirteenth entry belongs to another establishment, but the reference filters on the
    // account's establishment, so its lines still count on the accounts shown.
    Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, ORIGINE) "
        "SELECT 600000 + seq, IF(seq MOD 13 = 0, '0750001A', '0750002B'), 'G', "
        "ELT(1 + seq MOD 4, 'BE', 'OC', NULL, 'OR') FROM seq_1_to_20000");
    Sql("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, DEBIT, CREDIT) "
        "SELECT 700000 + seq, 600000 + 1 + (seq - 1) DIV 5, IF(seq MOD 31 = 0, 8411, 7001 + (seq * 3) MOD 7), "
        "1 + (seq - 1) MOD 5, IF(seq MOD 2 = 0, (seq MOD 997) + 0.125, NULL), "
        "IF(seq MOD 2 = 1, (seq MOD 991) + 0.5, NULL) FROM seq_1_to_100000");
    const auto comparer = [this] {
        EXPECT_EQ(enTextes(dm.SommesComptes(QLatin1Char('G'))),
                  ancienneBalance(QStringLiteral("AND NOT LEFT(C.NUMERO, 2) = '86'")));
        EXPECT_EQ(enTextes(dm.SommesComptes(QLatin1Char('I'))),
                  ancienneBalance(QStringLiteral("AND LEFT(C.NUMERO, 2) = '86'")));
        EXPECT_EQ(enTextes(dm.SommesComptes(QLatin1Char('G'), QStringLiteral("8"))),
                  ancienneBalance(QStringLiteral("AND NOT LEFT(C.NUMERO, 2) = '86' AND LEFT(C.NUMERO, 1) = '8'")));
        // A blank value kind with an account id filters on the account alone, so the reference
        // condition has no test on the number.
        EXPECT_EQ(enTextes(dm.SommesComptes(QLatin1Char(' '), QString(), 7006)),
                  ancienneBalance(QStringLiteral("AND C.COMPTE_CG_ID = 7006")));
    };
    {
        SCOPED_TRACE("as written");
        const auto generales = ancienneBalance(QStringLiteral("AND NOT LEFT(C.NUMERO, 2) = '86'"));
        // Guards the comparisons: two empty lists would be equal and prove nothing.
        ASSERT_EQ(generales.size(), 6u);  // 4111, 4112, 4113, 512, 80, 890
        comparer();
    }
    {
        SCOPED_TRACE("after entries changed origin");
        // A NULL origin is not equal to 'BE', so IF takes its last branch and those entries become
        // BE too. The update touches the entries only, by plain SQL, so the sums must follow the
        // new origin without any call to the data module.
        Sql("UPDATE ECRITURES SET ORIGINE = IF(ORIGINE = 'BE', 'OC', 'BE') WHERE ECRITURE_ID BETWEEN 600001 AND 600100");
        Sql("UPDATE ECRITURES SET ORIGINE = NULL WHERE ECRITURE_ID BETWEEN 600101 AND 600200");
        comparer();
    }
}

// The whole balance of the general values reads every line of the index and leaves out the accounts
// it does not show (the inactive values, another establishment's) only when the sums meet the
// accounts; its classes read their own accounts' lines alone. Both readings give, account by
// account and to the unit of the stored amounts, the sums of the lines joined to their entries.
TEST_F(Balances, WholeBalanceEqualsItsClassesAndTheLinesJoinedToTheirEntries) {
    using balance_test::Sql;
    // Five values for the origin, with BE twice, so two entries in five are openings, one has no
    // origin and the other two are operations.
    Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, ORIGINE) "
        "SELECT 600000 + seq, IF(seq MOD 7 = 0, '0750001A', '0750002B'), 'G', "
        "ELT(1 + seq MOD 5, 'BE', 'OC', NULL, 'OR', 'BE') FROM seq_1_to_5000");
    Sql("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, DEBIT, CREDIT) "
        "SELECT 700000 + seq, 600000 + 1 + (seq - 1) DIV 4, IF(seq MOD 17 = 0, 8411, 7001 + (seq * 5) MOD 7), "
        "1 + (seq - 1) MOD 4, IF(seq MOD 3 <> 0, (seq MOD 997) + 0.0125, NULL), "
        "IF(seq MOD 3 = 0, (seq MOD 991) + 0.99, NULL) FROM seq_1_to_20000");
    const auto entieres = enTextes(dm.SommesComptes(QLatin1Char('G')));
    EXPECT_EQ(entieres, ancienneBalance(QStringLiteral("AND NOT LEFT(C.NUMERO, 2) = '86'")));
    std::vector<std::string> parClasses;
    // Joining the classes in digit order gives back the whole list because accounts are sorted by
    // number and the class is its first digit. A class without lines adds nothing.
    for (char n = '1'; n <= '9'; ++n)
        for (const std::string& s : enTextes(dm.SommesComptes(QLatin1Char('G'), QString(QLatin1Char(n)))))
            parClasses.push_back(s);
    EXPECT_EQ(entieres, parClasses);
    for (const std::string& s : entieres) EXPECT_EQ(s.find(" 86"), std::string::npos) << s;
    // Shows that the inactive accounts do have lines here, so their absence from the general list
    // comes from the selection.
    EXPECT_FALSE(dm.SommesComptes(QLatin1Char('I')).empty());
}
