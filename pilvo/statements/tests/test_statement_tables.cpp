// The statement tables over a budget with every kind of operation: the amounts of each budget line and
// of each element against figures computed by hand (signs by side and code, decisions not yet attached
// or validated left out, lines not in use), the history's rows, the statement-of-modifications page
// rows, the initial budget's status, and a failing read that returns no table.
#include <gtest/gtest.h>

#include <QDateTime>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/statements/statement_tables.h"
#include "pilvo/statements/tests/statements_fixture.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::statements;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// The tests change rows through this same connection, which the data module also reads from, so
// its next call sees their changes.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// The parse result is dereferenced unchecked, so the text must be a valid amount; callers turn ""
// into Currency() before getting here.
Currency montant(const char* texte) { return *Currency::parse(QString::fromLatin1(texte)); }

// A row as the test reads it: its texts, then BI, T1..T7 and the total ("" for 0).
struct Ligne {
    // The order matters, as the expected rows are brace-initialised by position. In the tables by
    // element, the element's label sits in the first field whatever the level, and the other texts
    // are empty.
    QString service, domaine, activite, compte, type;
    std::array<const char*, 9> montants;
};

// A failed ASSERT leaves only this helper, not the calling test. It comes first because the loop
// indexes the expected rows by the table's row number.
void comparer(const TableTravail& t, const std::vector<Ligne>& attendu) {
    ASSERT_EQ(t.NombreLignes(), static_cast<int>(attendu.size()));
    // Same order as Ligne::montants: index 0 is the initial budget, index 3 is type 3 and index 8
    // the total.
    static const char* const colonnes[] = {"BUD_INI",    "BUD_OPTYP1", "BUD_OPTYP2", "BUD_OPTYP3", "BUD_OPTYP4",
                                           "BUD_OPTYP5", "BUD_OPTYP6", "BUD_OPTYP7", "TOTAL"};
    for (int i = 0; i < t.NombreLignes(); ++i) {
        const Ligne& a = attendu[static_cast<size_t>(i)];
        SCOPED_TRACE(a.service.toStdString() + " / row " + std::to_string(i));
        EXPECT_EQ(t.Texte(i, "SERVICE"), a.service);
        EXPECT_EQ(t.Texte(i, "DOMAINE"), a.domaine);
        EXPECT_EQ(t.Texte(i, "ACTIVITE"), a.activite);
        EXPECT_EQ(t.Texte(i, "COMPTE"), a.compte);
        EXPECT_EQ(t.Texte(i, "TYPE_SERVICE"), a.type);
        for (int k = 0; k < 9; ++k) {
            // An empty text stands for an amount of zero.
            const char* m = a.montants[static_cast<size_t>(k)];
            EXPECT_EQ(t.Montant(i, QString::fromLatin1(colonnes[k])), *m ? montant(m) : Currency())
                << colonnes[k];
        }
    }
}

// The budget is laid down again before each test, so a test may insert, update or delete
// operations without changing the figures the next one expects.
class StatementTables : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        statements_test::CreerBudget(base());
        dm = std::make_unique<TdmEtatsBudget>(base(), QStringLiteral("0750001A"));
    }
    std::unique_ptr<TdmEtatsBudget> dm;
};

// Labels as the tables return them: the code, " - ", then the wording.
const QString AP = QStringLiteral("AP - Activités pédagogiques");
const QString VE = QStringLiteral("VE - Vie de l'élève");
const QString SRH = QStringLiteral("SRH - Restauration et hébergement");
const QString OPC = QStringLiteral("OPC - Opérations en capital");
const QString PEDA = QStringLiteral("PEDA - Pédagogie");
const QString SORT = QStringLiteral("SORT - Sorties");
// The leading digits of the activity codes matter to the tests: they order the rows as 0DENR,
// 12VOY, 13LAB, and the prefix "1" keeps the last two only.
const QString LAB = QStringLiteral("13LAB - Laboratoires");
const QString VOY = QStringLiteral("12VOY - Voyages");
const QString DENR = QStringLiteral("0DENR - Denrées");
const QString G = QStringLiteral("SERVICES GENERAUX");

}  // namespace

TEST_F(StatementTables, AmountsOfEachLineByOperationKind) {
    // BI, T1..T7, total of each line as computed by hand in the fixture's table.
    const struct {
        int ligne;
        std::array<const char*, 9> montants;
    } cas[] = {
        {1, {"1000", "110", "", "250", "", "", "", "", "1360"}},
        {2, {"500", "40", "", "", "30", "", "", "", "570"}},
        {3, {"300", "", "", "", "30", "500", "", "", "830"}},
        {4, {"4000", "", "600", "-250", "", "", "", "", "4350"}},
        {5, {"2000", "", "", "", "", "-500", "", "1234.56", "2734.56"}},
        {6, {"100", "", "", "", "", "", "60", "", "160"}},
        {7, {"", "", "", "", "", "", "", "", ""}},
        {8, {"800", "", "120", "", "", "", "", "", "920"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE("line " + std::to_string(c.ligne));
        const MontantsLigne m = dm->CalculerMontantsLigne(c.ligne);
        // Slot 0 is the initial budget and slot 8 the total, hence the shift by one when the seven
        // types are compared.
        const auto v = [&](size_t k) { return *c.montants[k] ? montant(c.montants[k]) : Currency(); };
        EXPECT_EQ(m.budgetInitial, v(0));
        const auto types = m.Types();
        for (size_t t = 0; t < 7; ++t) EXPECT_EQ(types[t], v(t + 1)) << "type " << t + 1;
        EXPECT_EQ(m.Total(), v(8));
    }
    // The authorising officer's share of type 1, and the validated decisions alone.
    EXPECT_EQ(dm->CumulerDecisionsOrdonnateur(1), montant("110"));
    EXPECT_EQ(dm->CumulerOperationsType(1, 1), Currency());
    EXPECT_EQ(dm->CumulerOperationsType(1, 3), montant("250"));
    // The sum keeps its sign, so a withdrawal on a line comes back negative.
    EXPECT_EQ(dm->CumulerOperationsType(4, 3), montant("-250"));
}

TEST_F(StatementTables, OnlyTheFirstInitialBudgetCountsAndAnAttachedDecisionCountsOnceValidated) {
    base().Execute("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (101, '0750001A', 'I')");
    base().Execute("INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE) VALUES (101, 'E')");
    base().Execute("INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT) "
                   "VALUES (50, 101, 1, 'R', 999)");
    EXPECT_EQ(dm->CalculerMontantsLigne(1).budgetInitial, montant("1000"));
    // Decision 2 validated: its +999 on line 1 (type 4) now counts; the unattached one of line 2 still not.
    base().Execute("UPDATE DBM SET DATE_VALIDATION = '2024-03-05' WHERE DBM_ID = 2");
    EXPECT_EQ(dm->CumulerOperationsType(1, 4), montant("999"));
    base().Execute("UPDATE OPERATIONS_DBM SET DBM_ID = 4 WHERE OPERATION_ID = 201");
    EXPECT_EQ(dm->CumulerDecisionsOrdonnateur(2), montant("110"));
}

TEST_F(StatementTables, StatementByLineAtEachLevel) {
    // Services come out by type, general then special then capital, which is why SRH precedes OPC
    // here, while the single-domain statement below lists OPC first.
    auto parService = dm->RemplirEtatCreditsDetail(QLatin1Char('D'), neService, -1, QString());
    // Lines 6 (not in use) and 7 (nothing moved) are left out; line 3 has no domain nor activity.
    comparer(*parService, {
                              {AP, PEDA, LAB, "6068", G, {"1000", "110", "", "250", "", "", "", "", "1360"}},
                              {AP, SORT, VOY, "6251", G, {"500", "40", "", "", "30", "", "", "", "570"}},
                              {VE, "", "", "6068", G, {"300", "", "", "", "30", "500", "", "", "830"}},
                              {SRH, PEDA, DENR, "6011", "SERVICES SPECIAUX",
                               {"4000", "", "600", "-250", "", "", "", "", "4350"}},
                              {OPC, PEDA, LAB, "2184", "OPERATIONS EN CAPITAL",
                               {"2000", "", "", "", "", "-500", "", "1234.56", "2734.56"}},
                          });
    EXPECT_EQ(parService->Texte(0, "SERVICE_LIB"), QStringLiteral("SERVICE ") + AP);
    // The heading is put together from its parts even when the code and wording are empty, which
    // leaves two spaces before the dash; the DOMAINE column of the same row is simply empty.
    EXPECT_EQ(parService->Texte(2, "DOMAINE_LIB"), QStringLiteral("DOMAINE  - "));
    EXPECT_EQ(parService->Texte(0, "COMPTE_LIB"), QStringLiteral("COMPTE 6068"));
    // The main total's label follows the level asked for (service here, domain and account further
    // down), while the activity subtotal has a label column of its own.
    EXPECT_EQ(parService->Texte(0, "LIBELLE_TOTAL"), QStringLiteral("TOTAL DU SERVICE"));
    EXPECT_EQ(parService->Texte(0, "TACTIVITE_LIB"), QStringLiteral("TOTAL DE L'ACTIVITE"));

    // One domain, ordered by domain then service; one activity by its id; activities starting with "1".
    auto peda = dm->RemplirEtatCreditsDetail(QLatin1Char('D'), neDomaine, 1, QString());
    // Three of the lines in use belong to PEDA: 1, 4 and 5. ASSERT stops the test before rows that
    // may not exist are read.
    ASSERT_EQ(peda->NombreLignes(), 3);
    EXPECT_EQ(peda->Texte(0, "SERVICE"), AP);
    EXPECT_EQ(peda->Texte(1, "SERVICE"), OPC);
    EXPECT_EQ(peda->Texte(2, "SERVICE"), SRH);
    EXPECT_EQ(peda->Texte(0, "LIBELLE_TOTAL"), QStringLiteral("TOTAL DU DOMAINE"));
    auto prefixe = dm->RemplirEtatCreditsDetail(QLatin1Char('D'), neActivite, -1, QStringLiteral("1"));
    ASSERT_EQ(prefixe->NombreLignes(), 3);
    EXPECT_EQ(prefixe->Texte(0, "ACTIVITE"), VOY);
    EXPECT_EQ(prefixe->Texte(1, "ACTIVITE"), LAB);
    EXPECT_EQ(prefixe->Texte(2, "ACTIVITE"), LAB);
    // A wildcard typed in the code is a plain character.
    EXPECT_EQ(dm->RemplirEtatCreditsDetail(QLatin1Char('D'), neActivite, -1, QStringLiteral("_"))->NombreLignes(), 0);
    // Read as an SQL wildcard, "%" would match whatever activity exists; false shows that it is
    // compared literally.
    EXPECT_FALSE(dm->ActiviteConcernee(QLatin1Char('D'), QStringLiteral("%")));
    EXPECT_TRUE(dm->ActiviteConcernee(QLatin1Char('D'), QStringLiteral("0D")));

    // The revenue side holds one line: 800 + 120 = 920.
    auto recettes = dm->RemplirEtatCreditsDetail(QLatin1Char('R'), neCompte, -1, QString());
    comparer(*recettes, {{AP, PEDA, LAB, "7067", G, {"800", "", "120", "", "", "", "", "", "920"}}});
    EXPECT_EQ(recettes->Texte(0, "LIBELLE_TOTAL"), QStringLiteral("TOTAL DU COMPTE"));
}

TEST_F(StatementTables, StatementByElementSumsEveryLineOfTheElement) {
    // Line 6, not in use, still adds to its service, domain, activity and account; the lines without
    // domain or activity have their own element.
    const std::array<const char*, 9> ve{"300", "", "", "", "30", "500", "", "", "830"};
    const struct {
        // The four levels group the same lines, so each level's totals add up to the same
        // 10004.56. By service, for instance: 2090 + 830 + 4350 + 2734.56.
        int niveau;
        std::vector<Ligne> lignes;
    } cas[] = {
        {neService,
         {{AP, "", "", "", G, {"1600", "150", "", "250", "30", "", "60", "", "2090"}},
          {VE, "", "", "", G, ve},
          {SRH, "", "", "", "SERVICES SPECIAUX", {"4000", "", "600", "-250", "", "", "", "", "4350"}},
          {OPC, "", "", "", "OPERATIONS EN CAPITAL", {"2000", "", "", "", "", "-500", "", "1234.56", "2734.56"}}}},
        {neDomaine,
         {{" - ", "", "", "", "", ve},
          {PEDA, "", "", "", "", {"7100", "110", "600", "", "", "-500", "60", "1234.56", "8604.56"}},
          {SORT, "", "", "", "", {"500", "40", "", "", "30", "", "", "", "570"}}}},
        {neActivite,
         {{" - ", "", "", "", "", ve},
          {DENR, "", "", "", "", {"4000", "", "600", "-250", "", "", "", "", "4350"}},
          {VOY, "", "", "", "", {"600", "40", "", "", "30", "", "60", "", "730"}},
          {LAB, "", "", "", "", {"3000", "110", "", "250", "", "-500", "", "1234.56", "4094.56"}}}},
        {neCompte,
         {{"2184 - Mobilier", "", "", "", "", {"2000", "", "", "", "", "-500", "", "1234.56", "2734.56"}},
          {"6011 - Denrées", "", "", "", "", {"4000", "", "600", "-250", "", "", "", "", "4350"}},
          {"6068 - Autres fournitures", "", "", "", "", {"1400", "110", "", "250", "30", "500", "60", "", "2350"}},
          {"6251 - Voyages et déplacements", "", "", "", "", {"500", "40", "", "", "30", "", "", "", "570"}}}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE("level " + std::to_string(c.niveau));
        // The table is a temporary that lives until comparer() returns. A wrong row count at one
        // level does not stop the remaining levels from being checked.
        comparer(*dm->RemplirEtatCreditsParNiveau(QLatin1Char('D'), c.niveau), c.lignes);
    }
}

TEST_F(StatementTables, StatusOfTheInitialBudget) {
    // The pair holds the lower-case wording for captions, then the upper-case one for titles.
    EXPECT_EQ(dm->LibellesStatutBudget(), std::make_pair(QStringLiteral("exécutoire"), QStringLiteral("EXECUTOIRE")));
    base().Execute("UPDATE OPERATIONS_BI SET PROVISOIRE_EXECUTOIRE = 'P'");
    EXPECT_EQ(dm->LibellesStatutBudget(), std::make_pair(QStringLiteral("provisoire"), QStringLiteral("PROVISOIRE")));
    // With no initial budget recorded at all, the status falls back to provisional.
    base().Execute("DELETE FROM OPERATIONS_BI");
    EXPECT_EQ(dm->LibellesStatutBudget().second, QStringLiteral("PROVISOIRE"));
}

TEST_F(StatementTables, HistoryOfOneServiceAndOfAll) {
    auto ap = dm->RemplirHistorique(QLatin1Char('D'), 1);
    // Line 1 then line 2 (line 7 moved nothing, line 6 is not in use); by entry date, origin, side;
    // decisions not validated are not listed.
    const struct {
        const char* domaine;
        const char* date;
        // -1 is a marker of this test only; the table itself holds a null.
        int typeOp;  // -1: empty
        const char* libelle;
        // The officer's decision without an operation type shows its number as "DO 4", while the
        // typed transfers of the same decision show a plain "4".
        const char* numero;
        const char* reference;
        const char* montant;
        const char* infoVote;
    } attendu[] = {
        {"PEDA - Pédagogie", "2024-01-05", 0, "Budget initial", "", " ", "1000", "Z"},
        {"PEDA - Pédagogie", "2024-01-15", -1, "Décisions de l'ordonnateur", "DO 4", "DO labo", "150", "I"},
        {"PEDA - Pédagogie", "2024-01-16", 12, "Décisions de l'ordonnateur", "4", "DO virement", "-40", "I"},
        {"PEDA - Pédagogie", "2024-02-05", 29, "Prélèvement sur fonds de roulement", "1", "DBM 1 prélèvement", "250", "V"},
        {"SORT - Sorties", "2024-01-05", 0, "Budget initial", "", " ", "500", "Z"},
        {"SORT - Sorties", "2024-01-16", 12, "Décisions de l'ordonnateur", "4", "DO virement", "40", "I"},
        {"SORT - Sorties", "2024-02-07", 31, "Ouverture entre lignes", "1", "DBM 1 ouverture", "30", "V"},
    };
    ASSERT_EQ(ap->NombreLignes(), static_cast<int>(std::size(attendu)));
    for (int i = 0; i < ap->NombreLignes(); ++i) {
        const auto& a = attendu[i];
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(ap->Texte(i, "SERVICE"), AP);
        EXPECT_EQ(ap->Texte(i, "DOMAINE"), QString::fromUtf8(a.domaine));
        EXPECT_EQ(ap->Date(i, "DATE_SAISIE").date(), QDate::fromString(QString::fromLatin1(a.date), Qt::ISODate));
        // A null is checked as such, so that it cannot be mistaken for type 0, which the initial
        // budget uses.
        if (a.typeOp < 0)
            EXPECT_TRUE(ap->Nul(i, "TYPE_OP"));
        else
            EXPECT_EQ(ap->Entier(i, "TYPE_OP"), a.typeOp);
        EXPECT_EQ(ap->Texte(i, "LIBELLE"), QString::fromUtf8(a.libelle));
        EXPECT_EQ(ap->Texte(i, "NO_DBM"), QString::fromLatin1(a.numero));
        EXPECT_EQ(ap->Texte(i, "REF_DBM"), QString::fromUtf8(a.reference));
        EXPECT_EQ(ap->Montant(i, "MONTANT"), montant(a.montant));
        EXPECT_EQ(ap->Texte(i, "INFO_VOTE"), QString::fromLatin1(a.infoVote));
        EXPECT_EQ(ap->Texte(i, "LIB_INFO_VOTE"), QString());  // one service: no kind label
        EXPECT_EQ(ap->Texte(i, "CODE_SERVICE"), QStringLiteral("G"));
    }
    // The validation date has its own column: this decision was entered on 15 January and
    // validated on the 20th, and the rows are ordered by entry.
    EXPECT_EQ(ap->Date(1, "DATE_VALID").date(), QDate(2024, 1, 20));

    // Every service: the kind labels; line 3 without domain nor activity; the control authority's
    // entries with decision number 0, flagged or not.
    auto tout = dm->RemplirHistorique(QLatin1Char('D'), -1);
    // The first seven rows are those of AP, as above but with kind labels, so VE starts at index
    // 7.
    ASSERT_EQ(tout->NombreLignes(), 17);
    EXPECT_EQ(tout->Texte(0, "LIB_INFO_VOTE"), QStringLiteral("Budget de l'exercice"));
    EXPECT_EQ(tout->Texte(1, "LIB_INFO_VOTE"), QStringLiteral("DBM pour information du CA"));
    EXPECT_EQ(tout->Texte(3, "LIB_INFO_VOTE"), QStringLiteral("DBM soumises au vote du CA"));
    EXPECT_EQ(tout->Texte(7, "SERVICE"), VE);
    // Unlike the statement by element, the history leaves a missing domain or activity empty,
    // without a dash.
    EXPECT_EQ(tout->Texte(7, "DOMAINE"), QString());
    EXPECT_EQ(tout->Texte(7, "ACTIVITE"), QString());
    const int dernier = tout->NombreLignes() - 1;
    // Capital operations are the last service type, which puts these two entries at the end. Their
    // code O has no kind label, even with all services listed.
    for (int i : {dernier - 1, dernier}) {
        EXPECT_EQ(tout->Texte(i, "SERVICE"), OPC);
        EXPECT_EQ(tout->Texte(i, "NO_DBM"), QStringLiteral("0"));
        EXPECT_EQ(tout->Texte(i, "INFO_VOTE"), QStringLiteral("O"));
        EXPECT_EQ(tout->Texte(i, "LIB_INFO_VOTE"), QString());
        EXPECT_EQ(tout->Texte(i, "VRAI_TYPE_OP"), QStringLiteral("7"));
    }
}

// These rows are built in memory by static methods, without a query. After the four service codes
// come eight amounts, a credit and a revenue per code: the fourth amount, 40, is therefore
// RECETTE2.
TEST_F(StatementTables, PageRowsOfTheStatementOfModifications) {
    auto t = TdmEtatsBudget::CreerTableEtatBudget();
    TdmEtatsBudget::AjouterLigneEtatBudget(*t, 1, "G", "V", 3, 21, QDateTime(QDate(2024, 2, 10), QTime()), "AP", "VE",
                                           "@@", "@@", montant("10"), montant("20"), montant("30"), montant("40"),
                                           montant("50"), montant("60"), montant("70"), montant("80"));
    // Here "Z" is a service type, capital operations, and not the initial budget's Z of the
    // history. The -1 values and the invalid date stand for "none" and must be stored as nulls.
    TdmEtatsBudget::AjouterLigneEtatBudget(*t, 2, "Z", "X", -1, -1, QDateTime(), "OPC", "@@", "SRH", "ALO",
                                           montant("1"), montant("2"), montant("3"), montant("4"), montant("5"),
                                           montant("6"), montant("7"), montant("8"));
    ASSERT_EQ(t->NombreLignes(), 2);
    EXPECT_EQ(t->Texte(0, "TYPE_SERVICE"), QStringLiteral("SERVICES GENERAUX"));
    // The capital in "Vote" differs from the history's label "DBM soumises au vote du CA"; the two
    // tables have separate wordings.
    EXPECT_EQ(t->Texte(0, "VOTE_INFO"), QStringLiteral("DBM soumises au Vote du CA"));
    EXPECT_EQ(t->Texte(0, "NO_DBM"), QStringLiteral("3"));
    EXPECT_EQ(t->Entier(0, "TYPE_OP"), 21);
    EXPECT_EQ(t->Texte(0, "SCODE2"), QStringLiteral("VE"));
    EXPECT_EQ(t->Montant(0, "RECETTE2"), montant("40"));
    // "@@" marks an unused slot: its code becomes null, and so do its amounts, although 50 to 80
    // were passed for slots 3 and 4.
    EXPECT_TRUE(t->Nul(0, "SCODE3"));
    EXPECT_TRUE(t->Nul(0, "CREDIT3"));
    EXPECT_TRUE(t->Nul(0, "RECETTE4"));
    EXPECT_EQ(t->Texte(1, "TYPE_SERVICE"), QStringLiteral("OPERATIONS EN CAPITAL"));
    EXPECT_EQ(t->Texte(1, "VOTE_INFO"), QStringLiteral("DBM pour Information du CA"));
    EXPECT_TRUE(t->Nul(1, "NO_DBM"));
    EXPECT_TRUE(t->Nul(1, "TYPE_OP"));
    EXPECT_TRUE(t->Nul(1, "DATE_VALID"));
    EXPECT_TRUE(t->Nul(1, "SCODE2"));
    EXPECT_TRUE(t->Nul(1, "CREDIT2"));
    EXPECT_EQ(t->Montant(1, "CREDIT3"), montant("5"));
    EXPECT_EQ(t->Montant(1, "RECETTE4"), montant("8"));
}

TEST_F(StatementTables, TextsKeepTheirDeclaredSize) {
    auto t = TdmEtatsBudget::CreerTableEtatCredits();
    // Longer than the column, so the stored text has to be cut: 49 of the 80 characters remain.
    const QString longue(80, QLatin1Char('x'));
    TdmEtatsBudget::AjouterLigneEtatCredits(*t, 9, "S", longue, "", "", "", "", "60681234567890", "Q", Currency(), {},
                                            Currency());
    EXPECT_EQ(t->Texte(0, "SERVICE").size(), 49);
    // 57 is the 8 characters of "SERVICE " plus the 49 of the label.
    EXPECT_EQ(t->Texte(0, "SERVICE_LIB").size(), 57);
    EXPECT_EQ(t->Texte(0, "COMPTE"), QStringLiteral("6068123456"));
    // Level 9 and service type "Q" match no known value, and their labels stay empty instead of
    // raising an error.
    EXPECT_EQ(t->Texte(0, "LIBELLE_TOTAL"), QString());
    EXPECT_EQ(t->Texte(0, "TYPE_SERVICE"), QString());
}

TEST_F(StatementTables, AFailedReadReturnsNoTable) {
    // The table is renamed through an administrator connection and has to be renamed back at the
    // end, or later tests would not find it. The checks between are EXPECT and not ASSERT so that
    // the last line is still reached when one fails.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE CODES_OPERATIONS TO CODES_OPERATIONS_ABSENTE");
    std::unique_ptr<TableTravail> t;
    EXPECT_THROW(t = dm->RemplirEtatCreditsDetail(QLatin1Char('D'), neService, -1, QString()), db::DbError);
    EXPECT_THROW(t = dm->RemplirHistorique(QLatin1Char('D'), -1), db::DbError);
    // The exception leaves before the assignment, so the pointer keeps its initial null and no
    // partly filled table reaches the caller.
    EXPECT_EQ(t, nullptr);
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE CODES_OPERATIONS_ABSENTE TO CODES_OPERATIONS");
}
