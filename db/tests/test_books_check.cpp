// The books check: the demonstration base's books agree, and each way of breaking them is found and
// named — a counter moved by hand, a mandate's amount changed, an unbalanced entry, a line in two
// mandates... The check is run as the tests run it (ExpectBooksBalanced) and as
// `qor-dbcreate --check` runs it.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QProcess>

#include "db/books_check.h"
#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

using namespace qor;

namespace {

// Every test in this group works on this one base through this one connection, made at the first
// call and kept for the whole process. A change a test leaves behind is therefore seen by the
// tests after it, so each test has to roll back its work or undo it by hand.
db::Connection& demo() {
    // The immediately called lambda lets the options be filled in within the initializer, so that
    // the base is created once, with the demonstration data in it. It must stand before the
    // connection below, which opens this base by its name.
    static const QString base = qor::testing::TestDatabase::Instance().CreateExtraDatabase(QStringLiteral("livres"), [] {
        schema::CreateOptions o;
        o.demo = true;
        return o;
    }());
    // If opening throws, the language leaves this static uninitialized and the next call tries
    // again, while the base above, already made, is not created a second time.
    static std::unique_ptr<db::Connection> c = [] {
        // The connection uses the application account, not the administrator. This matters to the
        // counter test further down, because what the check can learn about triggers depends on
        // the rights of the account it runs under.
        auto params = qor::testing::TestDatabase::Instance().AppParams();
        // The parameters come set for the process's ordinary database; only the base name is
        // replaced, host and account stay the same.
        params.database = base;
        auto conn = std::make_unique<db::Connection>();
        conn->Open(params);
        return conn;
    }();
    return *c;
}



// Reduces a check's result to its invariant names, in the order CheckBooks gave them, for failure
// messages and for tests that look for one name among several.
QStringList names(const std::vector<db::BrokenInvariant>& broken) {
    QStringList r;
    for (const auto& b : broken) r << b.name;
    return r;
}

// This is the baseline for the cases below: they count the broken invariants exactly, so a base
// that started with one already broken would make them fail for a reason unrelated to their own
// statement.
TEST(BooksCheck, TheDemoBaseBooksAgree) { qor::testing::ExpectBooksBalanced(demo()); }

// One way of breaking the books and what the check must answer. It stays an aggregate, so that the
// cases can be written as plain brace lists and leave out the last field.
struct Breakage {
    const char* what;
    // One or more statements separated by semicolons. The text is cut at every semicolon, so none
    // may appear inside a quoted value, and the text must not end with a semicolon and a space:
    // that would leave a part holding one space, which is not empty and would be executed.
    const char* sql;
    // Compared whole with the name the check gives, unlike the details, which need only contain
    // the text given.
    const char* invariant;
    const char* details;  // a part of the details the check gives
    // Null means that exactly one invariant must break. When set, exactly two must, and this one
    // has to come second in the order CheckBooks returns them. The deleted supplier's row uses it:
    // both the current and the year commitments then lack their row.
    const char* alsoBroken = nullptr;  // the next invariant the same breakage breaks, with the same details
};

class BooksCheckBreakage : public ::testing::TestWithParam<Breakage> {};

// Each breakage is made in a transaction the check reads through, then rolled back.
TEST_P(BooksCheckBreakage, IsFoundAndNamed) {
    const Breakage& b = GetParam();
    db::Connection& c = demo();
    // The check runs on this same connection, so it sees the uncommitted changes; run from another
    // connection it would normally find the books still in agreement.
    c.StartTransaction();
    for (const QString& statement : QString::fromUtf8(b.sql).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        c.Execute(statement);
    // The result is taken before the rollback, and the rollback is done before the first
    // assertion: ASSERT_EQ leaves the function when it fails and would otherwise leave the
    // transaction open on the connection the other tests share.
    const auto broken = db::CheckBooks(c);
    c.Rollback();
    // The count is exact, so a breakage that also upsets an unrelated invariant fails here and the
    // message lists all the names found. It also protects the indexing of broken[0] and broken[1]
    // below.
    ASSERT_EQ(broken.size(), b.alsoBroken ? 2u : 1u) << b.what << ": " << names(broken).join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(broken[0].name, QString::fromUtf8(b.invariant)) << b.what;
    EXPECT_TRUE(broken[0].details.contains(QString::fromUtf8(b.details))) << b.what << ": " << broken[0].details.toStdString();
    // The second invariant must carry the same piece of details as the first, for instance "de la
    // régie 101 : attendu" for both the credit and the till of the cash-office account.
    if (b.alsoBroken) {
        EXPECT_EQ(broken[1].name, QString::fromUtf8(b.alsoBroken)) << b.what;
        EXPECT_TRUE(broken[1].details.contains(QString::fromUtf8(b.details))) << b.what << ": " << broken[1].details.toStdString();
    }
    // Shows that the rollback restored the books. A case whose SQL commits implicitly, as a schema
    // change does, would be caught here instead of disturbing later tests.
    EXPECT_TRUE(db::CheckBooks(c).empty()) << b.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BooksCheckBreakage,
    ::testing::Values(
        Breakage{"budget line's commitments moved", "UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = ENGAGEMENTS_EN_COURS + 10 WHERE IMPUTATION_ID = 4201",
                 "IMPUTATIONS.ENGAGEMENTS_EN_COURS", "ligne budgétaire 4201 : attendu"},
        Breakage{"budget line's liquidations moved", "UPDATE IMPUTATIONS SET LIQUIDATIONS_EN_COURS = 0.01 WHERE IMPUTATION_ID = 4207",
                 "IMPUTATIONS.LIQUIDATIONS_EN_COURS", "ligne budgétaire 4207 : attendu 0.00, trouvé 0.01"},
        Breakage{"reversal liquidations moved", "UPDATE IMPUTATIONS SET LIQUIDATIONS_EN_COURS_EXTOURNE = 5 WHERE IMPUTATION_ID = 4201",
                 "IMPUTATIONS.LIQUIDATIONS_EN_COURS_EXTOURNE", "trouvé 5.00"},
        Breakage{"charges moved", "UPDATE IMPUTATIONS SET CHARGES_BRUTES = CHARGES_BRUTES - 1 WHERE IMPUTATION_ID = 4205",
                 "IMPUTATIONS.CHARGES_BRUTES", "ligne budgétaire 4205"},
        Breakage{"reversal charges moved", "UPDATE IMPUTATIONS SET CHARGES_BRUTES_EXTOURNE = 3 WHERE IMPUTATION_ID = 4205",
                 "IMPUTATIONS.CHARGES_BRUTES_EXTOURNE", "attendu 0.00, trouvé 3.00"},
        Breakage{"budget line's reversements moved", "UPDATE IMPUTATIONS SET REVERSEMENTS = REVERSEMENTS + 1 WHERE IMPUTATION_ID = 4202",
                 "IMPUTATIONS.REVERSEMENTS", "ligne budgétaire 4202 : attendu 305.50, trouvé 306.50"},
        Breakage{"pending re-imputation charged", "UPDATE IMPUTATIONS SET CHARGES_BRUTES = CHARGES_BRUTES + 100 WHERE IMPUTATION_ID = 4202",
                 "IMPUTATIONS.CHARGES_BRUTES", "ligne budgétaire 4202"},
        Breakage{"re-imputed amount raised twice",
                 "UPDATE LIQUIDATIONS_IMPUTATIONS SET MONTANT_REIMPUTE = 80 WHERE LIQUIDATION_IMPUTATION_ID = 54003; "
                 "UPDATE IMPUTATIONS SET CHARGES_BRUTES = CHARGES_BRUTES - 40 WHERE IMPUTATION_ID = 4202",
                 "LIQUIDATIONS_IMPUTATIONS.MONTANT_REIMPUTE", "ligne de liquidation 54003 : attendu 40.00, trouvé 80.00"},
        Breakage{"market reversed moved", "UPDATE NOMENCLATURES_MARCHES SET REVERSE_EPCP = REVERSE_EPCP + 1 WHERE NOMENCLATURE_MARCHE_ID = 46002",
                 "NOMENCLATURES_MARCHES.REVERSE_EPCP", "nomenclature 46002 : attendu 150.00, trouvé 151.00"},
        Breakage{"service's credits moved", "UPDATE SERVICES SET CREDITS = CREDITS + 1 WHERE SERVICE_ID = 1",
                 "SERVICES.CREDITS", "service 1 (AP D de 0750001A) : attendu 37500.00, trouvé 37501.00"},
        Breakage{"revenue service's movements moved", "UPDATE SERVICES SET MOUVEMENTS = MOUVEMENTS - 5 WHERE SERVICE_ID = 5",
                 "SERVICES.MOUVEMENTS", "service 5 (AP R de 0750001A) : attendu"},
        Breakage{"supplier's commitments moved",
                 "UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET ENGAGE_EN_COURS = ENGAGE_EN_COURS + 1 WHERE FOURNISSEUR_ID = 45003",
                 "FOURNISSEUR_TRAVAILLE_AVEC.ENGAGE_EN_COURS", "fournisseur 45003 à 0750001A"},
        Breakage{"supplier's year commitments moved",
                 "UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET ENGAGE_EXERCICE = 12 WHERE FOURNISSEUR_ID = 45003",
                 "FOURNISSEUR_TRAVAILLE_AVEC.ENGAGE_EXERCICE", "fournisseur 45003 à 0750001A : attendu"},
        Breakage{"supplier's waiting liquidations moved",
                 "UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET LIQUIDE_EN_COURS = LIQUIDE_EN_COURS + 1 WHERE FOURNISSEUR_ID = 45001",
                 "FOURNISSEUR_TRAVAILLE_AVEC.LIQUIDE_EN_COURS", "fournisseur 45001 à 0750001A"},
        Breakage{"supplier's year liquidations moved",
                 "UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET LIQUIDE_EXERCICE = LIQUIDE_EXERCICE + 1 WHERE FOURNISSEUR_ID = 45002",
                 "FOURNISSEUR_TRAVAILLE_AVEC.LIQUIDE_EXERCICE", "fournisseur 45002 à 0750001A"},
        Breakage{"supplier's row missing", "DELETE FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID = 45012",
                 "FOURNISSEUR_TRAVAILLE_AVEC.ENGAGE_EN_COURS", "(sans sa ligne de l'établissement)",
                 "FOURNISSEUR_TRAVAILLE_AVEC.ENGAGE_EXERCICE"},
        Breakage{"mandate's amount changed", "UPDATE MANDATS SET MONTANT = 781 WHERE MANDAT_ID = 54002; "
                                             "UPDATE BORDEREAUX SET TOTAL_ANTERIEURS = 1131 WHERE BORDEREAU_ID = 54002",
                 "MANDATS.MONTANT", "mandat n° 2 de 0750001A : attendu 780.40, trouvé 781.00"},
        Breakage{"slip's running total changed", "UPDATE BORDEREAUX SET TOTAL_ANTERIEURS = 1000 WHERE BORDEREAU_ID = 54002",
                 "BORDEREAUX.TOTAL_ANTERIEURS", "bordereau n° 2 de 0750001A : attendu 1130.40, trouvé 1000.00"},
        Breakage{"slip's earlier supporting documents changed",
                 "UPDATE BORDEREAUX SET TOTAL_NB_PIECES_ANTERIEURS = COALESCE(TOTAL_NB_PIECES_ANTERIEURS, 0) + 3 WHERE BORDEREAU_ID = 54002",
                 "BORDEREAUX.TOTAL_NB_PIECES_ANTERIEURS", "bordereau MD n° 2 de 0750001A : attendu"},
        // The known fault of a liquidation on two service-account pairs: its second pair's line
        // counts in the mandate of that pair, while the liquidation names the first one.
        Breakage{"line in two mandates",
                 "UPDATE LIQUIDATIONS_IMPUTATIONS SET IMPUTATION_ID = 4203 WHERE LIQUIDATION_IMPUTATION_ID = 54003; "
                 "UPDATE IMPUTATIONS SET CHARGES_BRUTES = CHARGES_BRUTES - 240.40 WHERE IMPUTATION_ID = 4202; "
                 "UPDATE IMPUTATIONS SET CHARGES_BRUTES = CHARGES_BRUTES + 240.40 WHERE IMPUTATION_ID = 4203",
                 "LIQUIDATIONS_IMPUTATIONS.UN_SEUL_MANDAT", "mandat n° 2 de 0750001A : couples service-compte attendus 1, trouvés 2"},
        Breakage{"unbalanced entry",
                 "UPDATE LIGNES_ECRITURES SET DEBIT = DEBIT + 0.01 WHERE LIGNE_ECRITURE_ID = (SELECT MIN(LIGNE_ECRITURE_ID) "
                 "FROM (SELECT LIGNE_ECRITURE_ID FROM LIGNES_ECRITURES WHERE DEBIT > 0) x)",
                 "ECRITURES.EQUILIBRE", "débit"},
        Breakage{"market commitments moved", "UPDATE NOMENCLATURES_MARCHES SET ENGAGE_EPCP = ENGAGE_EPCP + 1 WHERE NOMENCLATURE_MARCHE_ID = 46002",
                 "NOMENCLATURES_MARCHES.ENGAGE_EPCP", "nomenclature 46002"},
        Breakage{"market liquidations moved", "UPDATE NOMENCLATURES_MARCHES SET LIQUIDE_NON_PREVU = 1 WHERE NOMENCLATURE_MARCHE_ID = 46001",
                 "NOMENCLATURES_MARCHES.LIQUIDE_NON_PREVU", "nomenclature 46001 : attendu 0.00, trouvé 1.00"},
        Breakage{"market mandates moved", "UPDATE NOMENCLATURES_MARCHES SET MANDATE_EPCP = MANDATE_EPCP - 300 WHERE NOMENCLATURE_MARCHE_ID = 1",
                 "NOMENCLATURES_MARCHES.MANDATE_EPCP", "nomenclature 1"},
        Breakage{"market reaffectations moved", "UPDATE NOMENCLATURES_MARCHES SET REAFFECTE_EPCP = 0 WHERE NOMENCLATURE_MARCHE_ID = 1",
                 "NOMENCLATURES_MARCHES.REAFFECTE_EPCP", "attendu 350.00, trouvé 0.00"},
        Breakage{"receivable paid online short of its lines",
                 "INSERT INTO CREANCES (CREANCE_ID, NUMERO, ETABLISSEMENT_ID, MONTANT_REALISE) SELECT 999901, 'TP1', "
                 "MIN(ETABLISSEMENT_ID), 0 FROM ETABLISSEMENTS; INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, "
                 "ENCAISSEMENT_TP_ID, CREANCE_ID, MONTANT) VALUES (999901, 999902, 999901, 8)",
                 "CREANCES.MONTANT_REALISE (télépaiements)", "créance TP1 de 0750001A : attendu 8.00, trouvé 0.00"},
        Breakage{"admitted online receipt without its lines",
                 "INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, ETAT, MONTANT) SELECT 999901, "
                 "MIN(ETAB_ID), 1, 'A', 12.5 FROM ETABLISSEMENTS",
                 "ENCAISSEMENTS_TP.MONTANT", "encaissement TP 1 (établissement 1) : attendu 0.00, trouvé 12.50"},
        Breakage{"cash-office account moved without its posting",
                 "INSERT INTO OPERATIONS_REGIES (OPERATION_VAVUV_ID, VAVUV_ID) VALUES (999901, 102); "
                 "UPDATE REGIES_COMPTES SET DEBIT = 12 WHERE VAVUV_COMPTE_ID = 1020600",
                 "REGIES_COMPTES.DEBIT", "compte 600 de la régie 102 : attendu 0.00, trouvé 12.00"},
        Breakage{"cash-office till moved without its documents",
                 "UPDATE REGIES_COMPTES SET CREDIT = CREDIT + 5 WHERE VAVUV_COMPTE_ID = 1010531",
                 "REGIES_COMPTES.CREDIT", "de la régie 101 : attendu",
                 "REGIES_COMPTES.CAISSE"},
        Breakage{"means of payment without its account",
                 "UPDATE MOYENS_REGLEMENTS_REGIES SET VAVUV_COMPTE_ID = NULL WHERE VAVUV_ID = 102",
                 "MOYENS_REGLEMENTS_REGIES.VAVUV_COMPTE_ID", "MOYENS_REGLEMENTS_REGIES NUM de la régie 102"},
        Breakage{"receipt line's copy of its drawer changed by hand",
                 "UPDATE LIGNES_ENCAISSEMENTS SET TRI_TIREUR = 'PERSONNE' WHERE ENCAISSEMENT_COMPTABLE_ID IS NOT NULL "
                 "ORDER BY LIGNE_ENCAISSEMENT_ID LIMIT 1",
                 "LIGNES_ENCAISSEMENTS.TRI", "| PERSONNE |"},
        Breakage{"cash-office receipt unlike its lines",
                 "UPDATE RECETTES_REGIES SET MONTANT = 25 WHERE VAVUV_ID = 101 AND NUMERO = 1",
                 "RECETTES_REGIES.MONTANT", "recette 1 de la régie 101 : attendu 20.00, trouvé 25.00"},
        Breakage{"receivable collected without its line",
                 "UPDATE CREANCES_REGIES SET MONTANT_REALISE = MONTANT_REALISE + 5 WHERE NUMERO = '2018100000102'",
                 "CREANCES_REGIES.MONTANT_REALISE", "créance 2018100000102 de la régie 101 : attendu 60.00, trouvé 65.00"},
        Breakage{"cash-office entry line changed alone",
                 "UPDATE LIGNES_ECRITURES_REGIES L JOIN ECRITURES_REGIES E ON E.ECRITURE_VAVUV_ID = L.ECRITURE_VAVUV_ID "
                 "SET L.DEBIT = 201 WHERE E.VAVUV_ID = 101 AND E.NUMERO_ECRITURE = 1 AND L.DEBIT IS NOT NULL",
                 "ECRITURES_REGIES.EQUILIBRE", "écriture 1 de la régie 101 : débit 201.00, crédit 200.00"},
        Breakage{"validated day numbered past a gap",
                 "UPDATE JOURNEES SET NUMERO_JOURNEE = 5 WHERE VAVUV_ID = 101 AND NUMERO_JOURNEE = 3",
                 "JOURNEES.NUMERO_JOURNEE", "JOURNEES de la régie 101 : attendu 1 à 3, trouvé 1 à 5"},
        Breakage{"cash-office entry left without its number",
                 "UPDATE ECRITURES_REGIES SET NUMERO_ECRITURE = -1 WHERE VAVUV_ID = 101 AND NUMERO_ECRITURE = 3",
                 "ECRITURES_REGIES.NUMERO_ECRITURE", "ECRITURES_REGIES de la régie 101 : attendu 1 à 3, trouvé -1 à 2"},
        Breakage{"balance layout keeping an account of a class it prints account by account",
                 "INSERT INTO BALANCES_COMPTES (BALANCE_ID, COMPTE_CG_ID) SELECT B.BALANCE_ID, C.COMPTE_CG_ID FROM BALANCES B "
                 "JOIN COMPTES_CG C ON C.ETABLISSEMENT_ID = B.ETABLISSEMENT_ID WHERE B.CODE = 'CLOTURE' AND C.CLASSE = '5' "
                 "ORDER BY C.NUMERO LIMIT 1",
                 "BALANCES_COMPTES.SELECTION", "de la balance CLOTURE de 0750001A"},
        Breakage{"closed receipt period numbered past a gap",
                 "UPDATE PERIODES_RECETTES SET NUMERO_PERIODE = 2 WHERE VAVUV_ID = 101",
                 "PERIODES_RECETTES.NUMERO_PERIODE", "PERIODES_RECETTES de la régie 101 : attendu 1 à 1, trouvé 2 à 2"},
        Breakage{"day attached to a period that does not exist",
                 "UPDATE JOURNEES SET PERIODE_AVANCE_ID = -5 WHERE VAVUV_ID = 101 AND NUMERO_JOURNEE = 2",
                 "JOURNEES.PERIODE_AVANCE_ID", "journée 2 de la régie 101 : attendu 101, trouvé aucune"},
        Breakage{"closed receipt period given a day validated after it",
                 "UPDATE JOURNEES J JOIN PERIODES_RECETTES P ON P.VAVUV_ID = J.VAVUV_ID AND P.NUMERO_PERIODE = 1 SET "
                 "J.PERIODE_RECETTE_ID = P.PERIODE_RECETTE_ID WHERE J.VAVUV_ID = 101 AND J.NUMERO_JOURNEE = 3",
                 "PERIODES_RECETTES.JOURNEES",
                 "journée 2 de la régie 101 : attendu après la période 1 (sa dernière journée 3), trouvé période ouverte"}));

// The base keeps a service's credits and movements from its budget lines, whoever writes them: a
// line added, budgeted, moved to another service or removed, an expense counter or a revenue one moved.
TEST(BooksCheck, TheBaseKeepsTheServicesFromTheirLines) {
    // No statement here writes to SERVICES. The test changes budget lines only and reads the
    // service's totals after each step, so any movement of the totals comes from the base itself.
    db::Connection& c = demo();
    const auto credits = [&](int s) {
        return db::ScalarCurrency(c, QStringLiteral("SELECT CREDITS FROM SERVICES WHERE SERVICE_ID = :S"), {{QStringLiteral("S"), s}});
    };
    const auto mouvements = [&](int s) {
        return db::ScalarCurrency(c, QStringLiteral("SELECT MOUVEMENTS FROM SERVICES WHERE SERVICE_ID = :S"), {{QStringLiteral("S"), s}});
    };
    // Gives exact decimal amounts for the comparisons, with no floating-point rounding. The parsed
    // result is dereferenced directly, so the literal must be a valid decimal number.
    const auto m = [](const char* t) { return *Currency::parseDecimal(QString::fromLatin1(t)); };
    c.StartTransaction();
    // Starting values are read inside the transaction and before the first change. The
    // expectations are differences from them, so they hold whatever totals the demonstration data
    // gives the services.
    const Currency c1 = credits(1), c2 = credits(2), m1 = mouvements(1), m2 = mouvements(2), m5 = mouvements(5);
    // The new line gives service 2 a budget of 700.25 and nothing else, so its credits must rise
    // by exactly that amount. The identifier 4299 has to be free in the demonstration data.
    c.Execute(QStringLiteral("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) "
                             "VALUES (4299, 2, 1, 1, 1, 700.25)"));
    EXPECT_EQ(credits(2), c2 + m("700.25"));
    // 700.25 + 99.75 makes 800.00: an update must add the difference to the service, not the whole
    // new budget, which would give 1500.25.
    c.Execute(QStringLiteral("UPDATE IMPUTATIONS SET BUDGETISE = BUDGETISE + 99.75 WHERE IMPUTATION_ID = 4299"));
    EXPECT_EQ(credits(2), c2 + m("800"));
    // Line 4202 carries 40.00 of reversements and its mandated charges: all go with it.
    const Currency b4202 = db::ScalarCurrency(c, QStringLiteral("SELECT BUDGETISE FROM IMPUTATIONS WHERE IMPUTATION_ID = 4202"));
    // What an expense line contributes to its service's movements: gross charges, current
    // commitments and current liquidations, less the reversements. The same amount must leave
    // service 1 and reach service 2 when the line moves.
    const Currency u4202 = db::ScalarCurrency(
        c, QStringLiteral("SELECT CHARGES_BRUTES + ENGAGEMENTS_EN_COURS + LIQUIDATIONS_EN_COURS - REVERSEMENTS FROM IMPUTATIONS "
                          "WHERE IMPUTATION_ID = 4202"));
    // Changing the service alone, with no amount touched, must still update two rows of SERVICES:
    // the old service loses the line's budget and movements, the new one gains them.
    c.Execute(QStringLiteral("UPDATE IMPUTATIONS SET SERVICE_ID = 2 WHERE IMPUTATION_ID = 4202"));
    EXPECT_EQ(credits(1), c1 - b4202);
    EXPECT_EQ(credits(2), c2 + m("800") + b4202);
    EXPECT_EQ(mouvements(1), m1 - u4202);
    EXPECT_EQ(mouvements(2), m2 + u4202);
    c.Execute(QStringLiteral("DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID = 4299"));
    EXPECT_EQ(credits(2), c2 + b4202);
    // A revenue service's movements are what is issued less what is cancelled.
    c.Execute(QStringLiteral("UPDATE IMPUTATIONS SET ANNULATIONS_RECETTES = ANNULATIONS_RECETTES + 10 WHERE IMPUTATION_ID = 4209"));
    EXPECT_EQ(mouvements(5), m5 - m("10"));
    // The check recomputes the services from their lines within the same transaction, which
    // confirms by another route what the differences above showed. The result is kept so that the
    // rollback can come before the expectations.
    const auto broken = db::CheckBooks(c);
    c.Rollback();
    // Only the two invariants on services are looked at. The steps above move budget lines and
    // counters without the documents that would justify them, so other invariants may well be
    // broken at this point.
    EXPECT_FALSE(names(broken).contains(QStringLiteral("SERVICES.CREDITS"))) << names(broken).join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(names(broken).contains(QStringLiteral("SERVICES.MOUVEMENTS"))) << names(broken).join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(credits(1), c1);
}

// A counter nothing writes yet (here the rejected reversements' market totals) is not checked; once a
// trigger of the base writes it, it is.
TEST(BooksCheck, ACounterIsCheckedOnceTheBaseKeepsIt) {
    // The invariant is tried twice against the same wrong value, 12 where 0 is expected: first
    // with no trigger writing the counter, when it must be passed over, then with one, when it
    // must be reported.
    db::Connection& c = demo();
    // An invariant is a name, a query and the counter it depends on. The query returns one row for
    // each fault, with a label, the expected amount and the amount found, so no row means
    // agreement. Here a row appears for any total that is not 0.
    const std::vector<db::BooksInvariant> rejets{
        {QStringLiteral("NOMENCLATURES_MARCHES.REJET_REV_EPCP"),
         QStringLiteral("SELECT CONCAT('nomenclature ', NOMENCLATURE_MARCHE_ID), 0, REJET_REV_EPCP FROM NOMENCLATURES_MARCHES "
                        "WHERE REJET_REV_EPCP <> 0"),
         QStringLiteral("REJET_REV_EPCP")}};
    // Written outside a transaction on purpose: the administrator's connection below has to read
    // the 12, and it would not see an uncommitted change of this one.
    c.Execute(QStringLiteral("UPDATE NOMENCLATURES_MARCHES SET REJET_REV_EPCP = 12 WHERE NOMENCLATURE_MARCHE_ID = 1"));
    EXPECT_FALSE(db::BaseMaintains(c, QStringLiteral("REJET_REV_EPCP")));
    // The query alone would return nomenclature 1 with its 12; the result is empty because the
    // counter is not yet held to be maintained.
    EXPECT_TRUE(db::CheckBooks(c, rejets).empty());
    // A routine's writing counts as well as a trigger's where the account may read the routine's text,
    // as the administrator does (only the liquidation routines write this one).
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // The administrator's connection is not opened on the demonstration base. Making it the
    // current one lets the unqualified table names in the trigger and in the check refer to that
    // base.
    admin->Execute(QStringLiteral("USE `%1`").arg(c.Params().database));
    EXPECT_TRUE(db::BaseMaintains(*admin, QStringLiteral("LIQUIDE_EXERCICE")));
    // The year's commitments are kept by the commitment routines.
    EXPECT_TRUE(db::BaseMaintains(*admin, QStringLiteral("ENGAGE_EXERCICE")));
    // The full check, run without a list of its own, stays silent as well although the total still
    // holds 12.
    EXPECT_TRUE(db::CheckBooks(c).empty());
    // Triggers are made, and seen, by an account that holds the right on them: the application's does not.
    admin->Execute(QStringLiteral("CREATE TRIGGER t_livres_rejet_rev AFTER INSERT ON ENGAGEMENTS FOR EACH ROW "
                                  "UPDATE NOMENCLATURES_MARCHES SET REJET_REV_EPCP = REJET_REV_EPCP WHERE 0"));
    // The trigger just made names the counter but changes nothing: it sets the column to itself,
    // and WHERE 0 matches no row. The answer therefore rests on the trigger being there and
    // writing the column in its text, not on a value having moved.
    EXPECT_TRUE(db::BaseMaintains(*admin, QStringLiteral("REJET_REV_EPCP")));
    // Run as the administrator, because this account sees the trigger. The wrong total of 12 has
    // not changed since the first try; only the trigger's presence turns silence into a report.
    EXPECT_TRUE(names(db::CheckBooks(*admin, rejets)).contains(QStringLiteral("NOMENCLATURES_MARCHES.REJET_REV_EPCP")));
    // A trigger belongs to the base and outlives the connection that made it, and creating one
    // cannot be rolled back, so it has to be dropped by hand.
    admin->Execute(QStringLiteral("DROP TRIGGER t_livres_rejet_rev"));
    // The 12 was not written in a transaction, so this statement, not a rollback, takes it out
    // before the next test uses the base.
    c.Execute(QStringLiteral("UPDATE NOMENCLATURES_MARCHES SET REJET_REV_EPCP = 0 WHERE NOMENCLATURE_MARCHE_ID = 1"));
}

// Two unrelated breakages are made together, to show that the helper does not stop at the first
// one it meets.
TEST(BooksCheck, TheTestHelperNamesEachBrokenInvariant) {
    db::Connection& c = demo();
    c.StartTransaction();
    c.Execute(QStringLiteral("UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = ENGAGEMENTS_EN_COURS + 1 WHERE IMPUTATION_ID = 4201"));
    c.Execute(QStringLiteral("UPDATE MANDATS SET MONTANT = 1 WHERE MANDAT_ID = 54003"));
    // EXPECT_NONFATAL_FAILURE accepts exactly one failure from the statement and looks for the
    // text in its message. The helper must therefore report all broken invariants in a single
    // failure; one failure for each would make both of these expectations fail.
    EXPECT_NONFATAL_FAILURE(qor::testing::ExpectBooksBalanced(c), "IMPUTATIONS.ENGAGEMENTS_EN_COURS — ligne budgétaire 4201");
    EXPECT_NONFATAL_FAILURE(qor::testing::ExpectBooksBalanced(c), "MANDATS.MONTANT — mandat n° 3 de 0750001A");
    // Comes last because the helper reads the books through this connection and needs the changes
    // still in place.
    c.Rollback();
}

// The tool: 0 and a word on a base whose books agree; 3 and the broken invariants by name otherwise.
TEST(BooksCheck, TheDatabaseToolChecksABase) {
    // The tool is a separate process with its own connection, so it is told the base by name and
    // sees committed data only.
    const QString base = demo().Params().database;
    // Runs the tool once and returns its exit code with its standard output. The wait is checked
    // with EXPECT_TRUE because the ASSERT forms return without a value and cannot be used in a
    // function that returns one.
    const auto run = [&] {
        QProcess p;
        // The arguments are passed as a list, with no shell between, so the socket path and the
        // base name need no quoting. Both environment variables must be set by whatever starts the
        // tests.
        p.start(qEnvironmentVariable("QOR_BINARY_DIR") + QStringLiteral("/db/qor-dbcreate"),
                {QStringLiteral("--socket"), qEnvironmentVariable("QOR_TEST_DB_SOCKET"), QStringLiteral("--database"), base,
                 QStringLiteral("--check")});
        EXPECT_TRUE(p.waitForFinished(60000));
        // The output is decoded as UTF-8 because the messages contain accented French words that
        // the expectations compare.
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    const auto [ok, okText] = run();
    EXPECT_EQ(ok, 0) << okText.toStdString();
    EXPECT_TRUE(okText.contains(QStringLiteral("s'accordent"))) << okText.toStdString();
    // Unlike the breakages above, this one is not in a transaction, since the other process could
    // not see it there.
    demo().Execute(QStringLiteral("UPDATE IMPUTATIONS SET CHARGES_BRUTES = CHARGES_BRUTES + 1 WHERE IMPUTATION_ID = 4201"));
    const auto [ko, koText] = run();
    // Undone right after the run and before the results are examined, by taking off the same 1, so
    // the shared base is back in agreement whatever the expectations find.
    demo().Execute(QStringLiteral("UPDATE IMPUTATIONS SET CHARGES_BRUTES = CHARGES_BRUTES - 1 WHERE IMPUTATION_ID = 4201"));
    EXPECT_EQ(ko, 3);
    // The line breaks at both ends make this match a whole line of the output: the invariant's
    // name, the budget line, then the expected 350.00 against the 351.00 left by adding 1.
    EXPECT_TRUE(koText.contains(QStringLiteral("\nIMPUTATIONS.CHARGES_BRUTES : ligne budgétaire 4201 : attendu 350.00, trouvé 351.00\n")))
        << koText.toStdString();
}

}  // namespace

// ---- what the entries set carries: every order of a printed revenue slip is sent at its amount, its
// items each taken once; an order whose amount its items do not make is named, one of a slip not
// printed yet is not.
namespace {

// Applies the statements, checks the books and rolls back, returning the findings. The caller can
// then assert freely, even with the forms that leave the function, because no transaction is open
// any more. The text is cut at semicolons as for the breakages, with the same limits on its
// content.
std::vector<db::BrokenInvariant> brokenAfter(const QString& sql) {
    db::Connection& c = demo();
    c.StartTransaction();
    for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) c.Execute(statement);
    auto broken = db::CheckBooks(c);
    c.Rollback();
    return broken;
}

struct Case {
    const char* what;
    const char* sql;
    const char* details;  // empty: nothing broken
};

class EntriesSetRule : public ::testing::TestWithParam<Case> {};

TEST_P(EntriesSetRule, NamesTheOrderSentApartFromItsAmount) {
    const Case& k = GetParam();
    const auto broken = brokenAfter(QString::fromUtf8(k.sql));
    // An empty text marks a case that must leave the books in agreement; it must return here, as
    // there is no finding to compare with below.
    if (*k.details == 0) {
        EXPECT_TRUE(broken.empty()) << k.what << ": " << (broken.empty() ? "" : broken[0].details.toStdString());
        return;
    }
    ASSERT_EQ(broken.size(), 1u) << k.what;
    EXPECT_EQ(broken[0].name, QStringLiteral("ORDRES_RECETTES.DANS_UN_JEU")) << k.what;
    // The details are compared whole, not by a part as in the breakage cases, so the order, its
    // slip and both amounts must all be right.
    EXPECT_EQ(broken[0].details, QString::fromUtf8(k.details)) << k.what;
}

// In the mémoire case, 63002 set to 70 makes 160.00 sent against an order of 150.00, so the other
// items make 90.00 and this one was 60.00. The last case repeats the change to 1250 that is
// reported above, but also clears the slip's DATE_EDITION, and expects silence: the rule applies
// only once the slip is printed. "SELECT 1" changes nothing and lets the untouched base go through
// the same path.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntriesSetRule,
    ::testing::Values(
        Case{"the demo base", "SELECT 1", ""},
        // Entered revenues of an origin written by an older tool still go with their order.
        Case{"an entered revenue of another origin", "UPDATE RECETTES_SAISIES SET ORIGINE = 'Q' WHERE RECETTE_SAISIE_ID = 63001", ""},
        Case{"an order's amount apart from its entered revenue",
             "UPDATE ORDRES_RECETTES SET MONTANT = 1250 WHERE ORDRE_RECETTES_ID = 63003",
             "ordre de recettes n° 3 du bordereau n° 2 de 0750001A : montant de l'ordre 1250.00, transmis 1200.00"},
        Case{"a line of a reversal revenue counted beside the order",
             "UPDATE RECETTES_IMPUTATIONS SET MONTANT = 450 WHERE RECETTE_IMPUTATION_ID = 63003",
             "ordre de recettes n° 6 du bordereau n° 3 de 0750001A : montant de l'ordre 500.00, transmis 450.00"},
        Case{"a mémoire of the recapitulative order changed",
             "UPDATE MEMOIRES SET MONTANT = 70 WHERE MEMOIRE_ID = 63002",
             "ordre de recettes n° 4 du bordereau n° 2 de 0750001A : montant de l'ordre 150.00, transmis 160.00"},
        Case{"an order on a slip not printed yet",
             "UPDATE ORDRES_RECETTES SET MONTANT = 1250 WHERE ORDRE_RECETTES_ID = 63003; "
             "UPDATE BORDEREAUX SET DATE_EDITION = NULL WHERE BORDEREAU_ID = 63002",
             ""}));

}  // namespace

// An order's documents go in the set of its slip and no other: a document stamped with another set,
// or left pending while its slip was sent, is named.
TEST(BooksCheck, AnOrdersDocumentsGoInItsSlipsSet) {
    struct Cas {
        const char* sql;
        const char* details;
    };
    // The first case stamps the slip, the mémoires and the external invoices alike with 7, so all
    // agree. The second leaves out the invoices, and the one still without a set is named, its
    // absence shown as "(rien)". The third is the reverse: the document carries 8 while its slip
    // has no set.
    for (const Cas& k : {Cas{"UPDATE BORDEREAUX SET TRANSFERT_ECRITURE_ID = 7 WHERE BORDEREAU_ID = 63002; "
                             "UPDATE MEMOIRES SET TRANSFERT_ECRITURE_ID = 7 WHERE ORDRE_RECETTES_ID = 63004; "
                             "UPDATE FACTURES_EXT SET TRANSFERT_ECRITURE_ID = 7 WHERE ORDRE_RECETTES_ID = 63005",
                             ""},
                         Cas{"UPDATE BORDEREAUX SET TRANSFERT_ECRITURE_ID = 7 WHERE BORDEREAU_ID = 63002; "
                             "UPDATE MEMOIRES SET TRANSFERT_ECRITURE_ID = 7 WHERE ORDRE_RECETTES_ID = 63004",
                             "facture externe F2018-031 de l'ordre de recettes n° 5 du bordereau n° 2 de 0750001A : "
                             "jeu du bordereau 7, jeu de la pièce (rien)"},
                         Cas{"UPDATE RECTIFS_MEMOIRE SET TRANSFERT_ECRITURE_ID = 8 WHERE RECTIFS_MEMOIRE_ID = 63001",
                             "rectificatif n° 1 de l'ordre de recettes n° 7 du bordereau n° 3 de 0750001A : "
                             "jeu du bordereau (rien), jeu de la pièce 8"}}) {
        const auto broken = brokenAfter(QString::fromUtf8(k.sql));
        if (*k.details == 0) {
            EXPECT_TRUE(broken.empty()) << k.sql << ": " << (broken.empty() ? "" : broken[0].details.toStdString());
            // Goes on to the next case; a return here would end the test after the first one,
            // which expects no finding.
            continue;
        }
        // A wrong count ends the whole test, later cases included, since broken[0] could not be
        // read from an empty result.
        ASSERT_EQ(broken.size(), 1u) << k.sql;
        EXPECT_EQ(broken[0].name, QStringLiteral("TRANSFERTS_ECRITURES.PIECES_DE_L_ORDRE"));
        EXPECT_EQ(broken[0].details, QString::fromUtf8(k.details));
    }
}
