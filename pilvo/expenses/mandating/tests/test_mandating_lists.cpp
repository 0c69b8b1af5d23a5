// The mandate list, the market-assignment list and their extractions over one mandated slip with
// reimputations and rejections: the amount window of ±100, the reimputation dates, the advanced
// selection on each part, the totals that leave rejected rows out, and the XML and dBase files read
// back by independent readers.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <pugixml.hpp>

#include "db/testing/printers.h"
#include "db/year_database.h"
#include "mandating_fixture.h"
#include "pilvo/expenses/mandating/mandate_list_reports.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "platform/report/document.h"
#include "platform/text/formats.h"

using namespace qor::pilvo::mandating;

using namespace qor;
using namespace qor::pilvo;
using namespace mandating_test;

namespace {

// Slip 1 of 15/03/2024:
//   liquidation  service/account  amount  on it
//   1            AP/6064          250
//   2            AP/6068          150
//   3            AP/6068          150.01
//   4            VS/6068          349.99
//   5            VS/6068          350     rejected
//   6            AP/6064          100     40 budget-reimputed to VS/6068, validated 02/04/2024
//   7            AP/6064          80      30 reimputed to AP/6068 by certificate printed 10/04/2024, rejected
//   8            AP/6064          70      10 reimputed, neither certified nor validated (never listed)
class Listes : public ::testing::Test {
  protected:
    // The slip is made first and then altered: the rejections, reimputations and market splits go
    // in by direct SQL after the mandating, so they stand for what happens to liquidations already
    // on a slip. The expected rows and totals of the tests below all come from these figures.
    void SetUp() override {
        CreerBudget(true);
        qor::testing::SemerMarche(Base());
        // Each id is 5430 plus the liquidation's number on the slip, so 5436 is liquidation 6.
        // Imputation 2 stands for AP/6064, 1 for AP/6068 and 4 for VS/6068. The amounts 150,
        // 150.01, 349.99 and 350 sit on and just inside the edges of 250 ± 100; changing one
        // breaks the amount window tests.
        const struct {
            int id;
            int imputation;
            const char* montant;
        } liq[] = {{5431, 2, "250"}, {5432, 1, "150"}, {5433, 1, "150.01"}, {5434, 4, "349.99"},
                   {5435, 4, "350"},  {5436, 2, "100"}, {5437, 2, "80"},     {5438, 2, "70"}};
        // Numbers follow the order of the table above, so a row put in the middle renumbers those
        // after it and no longer matches its id.
        int n = 0;
        for (const auto& l : liq) Ajouter({.id = l.id, .numero = ++n, .reference = "REF", .lignes = {{l.imputation, l.montant}}});
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmMandatement>(*state->dm, state->Context());
        const TResultatMandatement r = dm->Mandater(QDate(2024, 1, 1), QDate(2024, 3, 15));
        // Without a slip none of the updates below would mean anything, so a failure stops the
        // set-up here.
        ASSERT_EQ(r.issue, TIssueMandatement::Cree);
        // Kept for the market list tests that ask for the list of this one slip; the other calls
        // pass 0 and take no particular slip.
        bordereau = r.bordereauId;
        auto& c = Base();
        // 54301 rejects liquidation 5 as a whole, 54302 rejects just the reimputation of
        // liquidation 7. That liquidation itself stays accepted, which lets the tests tell the two
        // kinds of rejection apart.
        c.Execute("INSERT INTO REJETS (REJET_ID, BORDEREAU_ID) VALUES (54301, NULL), (54302, NULL)");
        c.Execute("UPDATE LIQUIDATIONS SET REJET_ID = 54301 WHERE LIQUIDATION_ID = 5435");
        // The certificate's print date becomes the date of row "7R", 10/04/2024, and also the
        // latest date the module reports.
        c.Execute("INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO, DATE_EDITION) "
                  "VALUES (54301, '0750001A', 1, '2024-04-10')");
        // One reimputation for each state: budgetary and validated, certified and rejected, and
        // neither. The third has no date of its own to be listed under.
        c.Execute("INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, NUMERO, DATE_VALIDATION, CERTIFICAT_REIMPUTATION_ID, REJET_ID) "
                  "VALUES (54301, 1, 'O', 1, '2024-04-02', NULL, NULL), (54302, 1, 'N', NULL, NULL, 54301, 54302), "
                  "(54303, 1, 'N', NULL, NULL, NULL, NULL)");
        // These amounts come off the original rows: 100 - 40 = 60, 80 - 30 = 50 and 70 - 10 = 60.
        // The third is taken off even though its reimputation is not listed.
        c.Execute("UPDATE LIQUIDATIONS_IMPUTATIONS SET MONTANT_REIMPUTE = 40 WHERE LIQUIDATION_ID = 5436");
        c.Execute("UPDATE LIQUIDATIONS_IMPUTATIONS SET MONTANT_REIMPUTE = 30 WHERE LIQUIDATION_ID = 5437");
        c.Execute("UPDATE LIQUIDATIONS_IMPUTATIONS SET MONTANT_REIMPUTE = 10 WHERE LIQUIDATION_ID = 5438");
        // The receiving side of each reimputation: a second imputation row on the same
        // liquidation, on the new service and account, tied to its reimputation. Its amount has to
        // equal the MONTANT_REIMPUTE set above, or the list's rows no longer add up.
        c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, REIMPUTATION_ID) "
                  "VALUES (54361, 5436, 4, 40, 54301), (54371, 5437, 1, 30, 54302), (54381, 5438, 1, 10, 54303)");
        // Market splits: 5431 on FOUR1 x MAPA; 5432's split went to a reaffectation not yet printed,
        // which gave it a new one; 5435 (rejected) on ENTR1 x AO.
        c.Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, PROCEDURE_ACHAT_ID) "
                  "VALUES (2, '0750001A', 2, 2)");
        // Number 0 marks the reaffectation as not yet printed: the grid shows it as "En attente"
        // and the XML extraction writes it as 0.
        c.Execute("INSERT INTO REAFFECTATIONS (REAFFECTATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES (54301, '0750001A', 0)");
        c.Execute("UPDATE LIQUIDATIONS_AFFECTATIONS SET MARCHE = 'O' WHERE LIQUIDATION_ID IN (5431, 5432, 5435)");
        // Liquidation 2 ends up with two affectations: 5432, given away to the reaffectation, and
        // 54321, received from it. The current market list shows the second, the slip's own list
        // the first.
        c.Execute("UPDATE LIQUIDATIONS_AFFECTATIONS SET DONNE_A_REAFFECTATION_ID = 54301 WHERE LIQUIDATION_ID = 5432");
        c.Execute("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE, RECOIT_DE_REAFFECTATION_ID) "
                  "VALUES (54321, 5432, 'O', 54301)");
        // The full amount of 150 is split under both affectations of liquidation 2, so a query
        // that took both would count it twice. Nomenclature 1 is FOUR1, 2 is ENTR1.
        c.Execute("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
                  "(5431, 1, 'O', 250), (5432, 1, 'O', 150), (54321, 2, 'N', 150), (5435, 2, 'N', 350)");
    }
    // dm was built from state->dm and the state's context, so it has to go before them.
    void TearDown() override {
        dm.reset();
        state.reset();
    }

    // The rows of the mandate list as "liquidation-number[R] amount date", and the total.
    QStringList Grille(TSelectionMandats s) {
        // Cleared first, so that the total a test reads after this call cannot be one left by an
        // earlier selection. The total is not returned: tests read it from dm->TotalGrille.
        dm->TotalGrille = Currency();
        // Defining the grid's query also opens it, unlike DefinirRequeteEdition, after which the
        // caller opens the query.
        dm->DefinirRequeteGrilleVisu(s);
        db::Query& q = dm->tqGrilleVisu();
        QStringList l;
        // A query left closed gives a row of its own, so it cannot pass for an open query that
        // found nothing; the "rien de choisi" case expects the latter.
        if (!q.Active()) return {QStringLiteral("closed")};
        // A rejected row ends in " rejet", so the certified reimputation of liquidation 7 reads
        // "7R 30.00 10/04/2024 rejet". The date and the rejection are taken as the grid displays
        // them, the amount with two decimals.
        for (q.First(); !q.Eof(); q.Next())
            l << QStringLiteral("%1%2 %3 %4%5")
                     .arg(q.FieldByName("NUMERO_LIQ").AsString(),
                          q.FieldByName("REIMP").AsString() == QLatin1String("1") ? QStringLiteral("R") : QString(),
                          q.FieldByName("MONTANT").AsCurrency().toString(2), q.FieldByName("DATE_MDT").DisplayText(),
                          q.FieldByName("REJET").DisplayText() == QLatin1String("O") ? QStringLiteral(" rejet") : QString());
        return l;
    }

    // Declared before dm, which is built from it.
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmMandatement> dm;
    // Stays -1 until SetUp has created the slip.
    std::int64_t bordereau = -1;
};

// The values default to empty for operators that need none, such as opOui; the second one serves
// opComprisEntre.
objConditionSelection condition(int critere, int operateur, const QString& v1 = {}, const QString& v2 = {}) {
    objConditionSelection c;
    c.critere = critere;
    c.operateur = operateur;
    c.valeur1 = v1;
    c.valeur2 = v2;
    return c;
}

// The code's meaning depends on the list it is used with: the amount window is 6 for the mandate
// list and 7 for the market list. Code 13 is the advanced selection, whose conditions the caller
// adds afterwards.
TSelectionMandats critere(int code, const QString& valeur = QString()) {
    TSelectionMandats s;
    s.critere = code;
    s.valeur = valeur;
    return s;
}

}  // namespace

// Liquidation 8 shows 70 - 10 = 60 while its pending reimputation has no row, so those 10 are in
// neither the rows nor the total.
TEST_F(Listes, MandateListShowsLiquidationsAndIssuedReimputationsAndTotalsTheRowsNotRejected) {
    // By mandate (AP/6064, AP/6068, VS/6068), then liquidation, the reimputation after its liquidation.
    EXPECT_EQ(Grille(critere(0)), (QStringList{"1 250.00 15/03/2024", "6 60.00 15/03/2024", "6R 40.00 02/04/2024",
                                               "7 50.00 15/03/2024", "7R 30.00 10/04/2024 rejet", "8 60.00 15/03/2024",
                                               "2 150.00 15/03/2024", "3 150.01 15/03/2024", "4 349.99 15/03/2024",
                                               "5 350.00 15/03/2024 rejet"}));
    // 250 + 150 + 150.01 + 349.99 + 60 + 40 + 50 + 60: the rejected liquidation and reimputation left out.
    EXPECT_EQ(dm->TotalGrille, M("1110"));
}

TEST_F(Listes, MandateListCriteria) {
    struct Cas {
        const char* nom;
        TSelectionMandats selection;
        QStringList lignes;
    };
    // A period is compared with the date of the row itself. From 1 to 5 April it takes the
    // reimputation validated on 02/04 and leaves out its liquidation, mandated on 15/03.
    TSelectionMandats dates = critere(7);
    dates.debut = QDate(2024, 4, 1);
    dates.fin = QDate(2024, 4, 5);
    // Starts after the validation of 02/04 so that the certificate of 10/04 is found alone. A
    // rejected row is still listed; it is just left out of the total.
    TSelectionMandats certificat = critere(7);
    certificat.debut = QDate(2024, 4, 6);
    certificat.fin = QDate(2024, 4, 30);
    // The value is the account's id, not its number: 2 is account 6064, as RemplirValeursSelection
    // gives it. Sort 4 is by amount, and liquidations 6 and 8, both at 60, come in the order of
    // their numbers.
    TSelectionMandats parMontant = critere(4, QStringLiteral("2"));
    parMontant.tri = 4;
    // In the "service VS" case 6R appears without liquidation 6: the 40 moved to VS/6068 while the
    // rest stayed on AP/6064, so each row is matched on its own service.
    const std::vector<Cas> cas{
        // Strictly within 250 ± 100: 150 and 350 out, 150.01 and 349.99 in.
        {"montant", critere(6, QStringLiteral("250")), {"1 250.00 15/03/2024", "3 150.01 15/03/2024", "4 349.99 15/03/2024"}},
        {"date de validation", dates, {"6R 40.00 02/04/2024"}},
        {"date du certificat", certificat, {"7R 30.00 10/04/2024 rejet"}},
        {"service VS", critere(1, QStringLiteral("VS")), {"6R 40.00 02/04/2024", "4 349.99 15/03/2024", "5 350.00 15/03/2024 rejet"}},
        {"compte 6064 par montant", parMontant, {"7 50.00 15/03/2024", "6 60.00 15/03/2024", "8 60.00 15/03/2024", "1 250.00 15/03/2024"}},
        {"rien de choisi", critere(5, QStringLiteral("-1")), {}},
        // Only the market-split liquidations 5431, 5432, 5435 are on the market.
        {"hors marché", critere(12), {"6 60.00 15/03/2024", "6R 40.00 02/04/2024", "7 50.00 15/03/2024",
                                      "7R 30.00 10/04/2024 rejet", "8 60.00 15/03/2024", "3 150.01 15/03/2024",
                                      "4 349.99 15/03/2024"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(Grille(c.selection), c.lignes);
    }
}

// The initial amount is what counts, not the net one: liquidations 6 and 8 both show 60 but began
// at 100 and 70, so they are not listed. Liquidations 10 and 11 share an amount of zero and are
// left out as well.
TEST_F(Listes, SameAmountListsLiquidationsSharingANonZeroInitialAmount) {
    // Same 150 as liquidation 2 but on another account, 6064 against 6068, so the match does not
    // depend on the account.
    Ajouter({.id = 5439, .numero = 9, .lignes = {{2, "150"}}});
    Ajouter({.id = 5440, .numero = 10, .lignes = {{2, "0"}}});
    Ajouter({.id = 5441, .numero = 11, .lignes = {{2, "0"}}});
    Base().Execute("UPDATE BORDEREAUX SET DATE_EDITION = '2024-03-15'");
    // The new liquidations came after the set-up's mandating, so a second run puts them on a slip;
    // until then the list of mandates could not show them.
    ASSERT_EQ(dm->Mandater(QDate(2024, 1, 1), QDate(2024, 3, 15)).issue, TIssueMandatement::Cree);
    EXPECT_EQ(Grille(critere(10)), (QStringList{"2 150.00 15/03/2024", "9 150.00 15/03/2024"}));
}

TEST_F(Listes, AdvancedSelectionTestsEachPartWithItsOwnDateAndRejection) {
    TSelectionMandats rejetes = critere(13);
    // Liquidation 7 stays out although its reimputation is found: the rejection belongs to the
    // reimputed part alone.
    rejetes.conditions = {condition(10, opOui)};
    EXPECT_EQ(Grille(rejetes), (QStringList{"7R 30.00 10/04/2024 rejet", "5 350.00 15/03/2024 rejet"}));
    TSelectionMandats depuis = critere(13);
    // Dates are passed as ISO text. Liquidations 6 and 7, mandated on 15/03, are left out while
    // their reimputations of April are kept.
    depuis.conditions = {condition(5, opDepuis, QStringLiteral("2024-04-01"))};
    EXPECT_EQ(Grille(depuis), (QStringList{"6R 40.00 02/04/2024", "7R 30.00 10/04/2024 rejet"}));
    // An amount alone makes a HAVING condition and no WHERE text.
    TSelectionMandats montant = critere(13);
    // The bounds surround 349.99 and 350, so an accepted and a rejected row are both found: an
    // amount condition does not look at the rejection.
    montant.conditions = {condition(7, opComprisEntre, QStringLiteral("349"), QStringLiteral("351"))};
    EXPECT_EQ(dm->ClauseWhereSelectionAvancee(montant.conditions), QString());
    EXPECT_FALSE(dm->ClauseHavingSelectionAvancee(montant.conditions).isEmpty());
    EXPECT_EQ(Grille(montant), (QStringList{"4 349.99 15/03/2024", "5 350.00 15/03/2024 rejet"}));
    // A value reaches the server bound, whatever it holds.
    TSelectionMandats injection = critere(13);
    // Pasted into the SQL text, these quotes would make the condition true for every row and the
    // whole list would come back. Bound as a value, they are plain text that no row matches, hence
    // the empty list.
    injection.conditions = {condition(6, opEgal, QStringLiteral("X' OR '1'='1"))};
    EXPECT_EQ(Grille(injection), QStringList());
}

TEST_F(Listes, AdvancedSelectionOffersTheValuesOfTheMandatedLiquidations) {
    // Liquidation 4 on a commitment; an unmandated liquidation of another supplier, on another commitment.
    Base().Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, REFERENCE, FOURNISSEUR_ID, "
                   "LIQUIDATION_TOTALE, MARCHE) VALUES (54301, '0750001A', 'E24012', 'Cartouches', 1, 'N', 'N'), "
                   "(54302, '0750001A', 'E24013', 'Papier', 2, 'N', 'N')");
    Base().Execute("UPDATE LIQUIDATIONS SET ENGAGEMENT_ID = 54301, COMMENTAIRE = 'urgent' WHERE LIQUIDATION_ID = 5434");
    // Added after the slip and never mandated, so its supplier, its commitment E24013 and its
    // comment "attente" must not be among the values offered.
    Ajouter({.id = 5439, .numero = 9, .fournisseur = 2, .lignes = {{4, "12"}}});
    Base().Execute("UPDATE LIQUIDATIONS SET ENGAGEMENT_ID = 54302, COMMENTAIRE = 'attente' WHERE LIQUIDATION_ID = 5439");
    const CritereList criteres = dm->CriteresSelectionAvancee();
    // An assertion that stops the test, since the positions used below go up to 12 and would
    // otherwise index past the end of a shorter list.
    ASSERT_EQ(criteres.size(), 13u);
    TdmSelectionsAvancees selections;
    // Gives each offered choice as "value=label", so the expectations check both what is stored in
    // the condition and what the user reads.
    const auto valeurs = [&](int position) {
        QStringList l;
        for (const ValeurListe& v : selections.ValeursCritere(criteres[static_cast<std::size_t>(position)]))
            l << v.valeur + QLatin1Char('=') + v.ligne;
        return l;
    };
    // Position 12 is expected to offer nothing, which checks that a criterion without any value in
    // the mandated liquidations gives an empty list.
    const struct {
        int position;
        QStringList attendu;
    } cas[] = {
        {1, {"AP=AP - Activités pédagogiques", "VS=VS - Vie scolaire"}},
        {4, {"6064=6064 - Fournitures administratives", "6068=6068 - Autres fournitures"}},
        {6, {"DUPONT=DUPONT"}},
        {8, {"E24012=E24012 - DUPONT - Cartouches"}},
        {11, {"urgent=urgent"}},
        {12, {}},
    };
    for (const auto& c : cas) EXPECT_EQ(valeurs(c.position), c.attendu) << c.position;
    // A commitment is chosen like a code: "Commence par" among its operators.
    EXPECT_TRUE(criteres[8].Autorise(opCommencePar));
    TSelectionMandats s = critere(13);
    // The prefix is in lower case and still finds E24012, so the comparison ignores case. E24013
    // begins the same way but its liquidation is not mandated, so one row comes back.
    s.conditions = {condition(8, opCommencePar, QStringLiteral("e2401"))};
    EXPECT_EQ(Grille(s), (QStringList{"4 349.99 15/03/2024"}));
}

TEST_F(Listes, OriginsAreTheBaseLabelsInTheirOrderAndPickTheReversalCreditLiquidations) {
    // The labels are those a new base is created with, not rows of this test. Liquidation 4 is a
    // definitive liquidation on a reversal credit.
    Base().Execute("UPDATE LIQUIDATIONS SET ORIGINE = 'X' WHERE LIQUIDATION_ID = 5434");
    const CritereList criteres = dm->CriteresSelectionAvancee();
    // Fixes the position of the origin criterion before its values are read; if the criteria were
    // reordered, the test would stop here and not compare the labels of another one.
    ASSERT_EQ(criteres[9].libelle, QStringLiteral("Origine"));
    QStringList offertes;
    for (const ValeurListe& v : TdmSelectionsAvancees().ValeursCritere(criteres[9])) offertes << v.ligne;
    EXPECT_EQ(offertes, (QStringList{"Interne", "Menues dépenses", "DAO comptable", "DAO régisseur", "Sur extourne",
                                     "Liquidations externes"}));
    TSelectionMandats s = critere(13);
    // The condition carries the label, while the liquidation stores the code "X"; the selection
    // has to go through the labels table to match them.
    s.conditions = {condition(9, opEgal, QStringLiteral("Sur extourne"))};
    EXPECT_EQ(Grille(s), (QStringList{"4 349.99 15/03/2024"}));
    // Called directly, not through Grille, because the origin's label is not among the columns
    // that helper writes out.
    dm->DefinirRequeteGrilleVisu(critere(0));
    db::Query& q = dm->tqGrilleVisu();
    QStringList origines;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("NUMERO_LIQ").AsString() == QLatin1String("4") ||
            q.FieldByName("NUMERO_LIQ").AsString() == QLatin1String("1"))
            origines << q.FieldByName("ORIGINE_LIB").AsString();
    // Sorted so that the check does not depend on which of the two rows the list gives first.
    origines.sort();
    EXPECT_EQ(origines, (QStringList{"Interne", "Sur extourne"}));
}

TEST_F(Listes, TheOriginRowsRunAgainOnAnOlderBaseSetItsLabelsAndOrderRight) {
    // A base created before the labels were settled: "X" called "Externe", "P" "Sur extourne", no "E".
    Base().Execute("UPDATE ORIGINES_LIQUIDATIONS SET LIBELLE = 'Externe', TRI = 6 WHERE ORIGINE_LIQUIDATION_ID = 'X'");
    Base().Execute("UPDATE ORIGINES_LIQUIDATIONS SET LIBELLE = 'Sur extourne', TRI = 5 WHERE ORIGINE_LIQUIDATION_ID = 'P'");
    Base().Execute("DELETE FROM ORIGINES_LIQUIDATIONS WHERE ORIGINE_LIQUIDATION_ID = 'E'");
    // The script runs over a table that already has rows, so it must correct the existing ones as
    // well as add the missing "E". A script that could only insert would fail or leave the old
    // labels.
    Base().ExecuteScript(schema::ReadScript(QStringLiteral(":/db/data/52_liquidations.sql")));
    // Reading by TRI checks the order too: the old base had "P" at 5 before "X" at 6, and they
    // must come back the other way round. "E" is in the table although the advanced selection
    // above does not offer it.
    db::Query q(&Base(), QStringLiteral("SELECT ORIGINE_LIQUIDATION_ID, LIBELLE FROM ORIGINES_LIQUIDATIONS ORDER BY TRI"));
    q.Open();
    QStringList lignes;
    for (q.First(); !q.Eof(); q.Next())
        lignes << q.Fields(0).AsString() + QLatin1Char('=') + q.Fields(1).AsString();
    EXPECT_EQ(lignes, (QStringList{"I=Interne", "M=Menues dépenses", "D=DAO comptable", "R=DAO régisseur", "X=Sur extourne",
                                   "P=Liquidations externes", "E=Externe"}));
}

// Liquidation 2 is listed on ENTR1, the split it received, and not on FOUR1, the one it gave away.
// The total is 250 + 150 = 400; the rejected 350 is shown but not counted.
TEST_F(Listes, MarketListLeavesOutSplitsGivenToAReaffectationAndRejectedAmountsFromItsTotal) {
    dm->TotalGrilleAffect = Currency();
    dm->DefinirRequeteGrilleVisuAffect(critere(0));
    db::Query& q = dm->tqGrilleVisuAffect();
    QStringList l;
    for (q.First(); !q.Eof(); q.Next())
        l << QStringLiteral("%1 %2 %3 %4 [%5]")
                 .arg(q.FieldByName("NUMERO_LIQ").AsString(), q.FieldByName("CATEGORIE").DisplayText(),
                      q.FieldByName("RUBRIQUE").AsString(), q.FieldByName("MONTANT").AsCurrency().toString(2),
                      q.FieldByName("REAFFECTATION").DisplayText());
    EXPECT_EQ(l, (QStringList{"1 Fourniture FOUR1 - Fournitures de bureau 250.00 []",
                              "2 Service ENTR1 - Entretien 150.00 [En attente]",
                              "5 Service ENTR1 - Entretien 350.00 []"}));
    EXPECT_EQ(dm->TotalGrilleAffect, M("400"));

    dm->TotalGrilleAffect = Currency();
    // The value is the category in the plural, "Services", while the grid displays "Service". The
    // count of 2 takes in the rejected liquidation 5, since selecting does not drop rejected rows.
    dm->DefinirRequeteGrilleVisuAffect(critere(3, QStringLiteral("Services")));
    EXPECT_EQ(dm->tqGrilleVisuAffect().RecordCount(), 2);
    // Strictly within 250 ± 100: 150 and 350 out.
    dm->DefinirRequeteGrilleVisuAffect(critere(7, QStringLiteral("250")));
    EXPECT_EQ(dm->tqGrilleVisuAffect().RecordCount(), 1);
}

// Each choice pairs the id that goes into a selection's value with the text shown. The choices are
// ordered by text, not by id: 2 (6064) comes before 1 (6068).
TEST_F(Listes, SelectionValuesComeFromTheMandatedLiquidations) {
    const auto textes = [](const std::vector<TValeurSelection>& v) {
        QStringList l;
        for (const auto& x : v) l << x.id + QLatin1Char('=') + x.texte;
        return l;
    };
    EXPECT_EQ(textes(dm->RemplirValeursSelection(1, TTypeListe::Mandats)),
              (QStringList{"AP=AP - Activités pédagogiques", "VS=VS - Vie scolaire"}));
    EXPECT_EQ(textes(dm->RemplirValeursSelection(4, TTypeListe::Mandats)),
              (QStringList{"2=6064 - Fournitures administratives", "1=6068 - Autres fournitures"}));
    EXPECT_EQ(textes(dm->RemplirValeursSelection(4, TTypeListe::Marche)),
              (QStringList{"2=ENTR1 - Entretien", "1=FOUR1 - Fournitures de bureau"}));
    // The category is chosen by a fixed word such as "Services", so no values are supplied for it
    // here.
    EXPECT_TRUE(dm->RemplirValeursSelection(3, TTypeListe::Marche).empty());
    QDate min, max;
    // The range spans the dates of the rows themselves: the earliest is the slip's, the latest
    // that of the certificate, even though the reimputation it covers is rejected.
    dm->LireDatesExtremes(min, max);
    EXPECT_EQ(min, QDate(2024, 3, 15));
    EXPECT_EQ(max, QDate(2024, 4, 10));
}

// ---------------------------------------------------------------- extractions

namespace {

// The rows of an XML extraction, each as its children's "NAME=text" joined by "|".
QStringList LireXml(const QString& fichier, const char* ligne) {
    pugi::xml_document doc;
    // An EXPECT, because gtest's ASSERT macros return void and cannot be used in a function that
    // returns a value. If the load fails, pugixml's null nodes give an empty list and the caller's
    // size check fails too.
    EXPECT_TRUE(doc.load_file(fichier.toStdString().c_str()));
    QStringList l;
    // The rows' container is found as the element after PARAMETRES, so one reader serves the
    // mandates and the market file, whose containers need not share a name.
    pugi::xml_node liste = doc.document_element().child("PARAMETRES").next_sibling();
    for (pugi::xml_node r : liste.children(ligne)) {
        QStringList champs;
        // An empty element is kept as "NAME=", which lets the tests check that a field is present
        // but blank, as with "REJET=".
        for (pugi::xml_node c : r.children()) champs << QString::fromUtf8(c.name()) + QLatin1Char('=') + QString::fromUtf8(c.child_value());
        l << champs.join(QLatin1Char('|'));
    }
    return l;
}

// The records of a dBase table as read by python's dbfread.
QJsonArray LireDbf(const QString& fichier) {
    QProcess p;
    // The path goes as an argument of the script, read from sys.argv, and no shell is involved, so
    // spaces or quotes in it do no harm.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json,sys,dbfread\n"
                            "t=dbfread.DBF(sys.argv[1],encoding='cp1252')\n"
                            "print(json.dumps([{k:(str(v) if v is not None else None) for k,v in r.items()} for r in t]))"),
             fichier});
    // False as well when python could not be started, so a machine without it fails here and not
    // on a puzzling comparison later.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Output that is not JSON gives an empty array, which the callers' size checks catch.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

}  // namespace

TEST_F(Listes, MandatesExtractionInXmlAndDbase) {
    QTemporaryDir dir;
    // The extractions write the rows of the selection defined here, so this call has to come
    // first. Both the XML and the dBase files below are written from it.
    dm->DefinirRequeteEdition(critere(0), 0, TTypeListe::Mandats);
    const QString xml = dir.filePath(QStringLiteral("mandats.xml"));
    const TResultatExtraction r = dm->ExtractionMandatsExecute(xml);
    ASSERT_TRUE(r.succes) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Les mandats ont été extraits avec succès."));
    QProcess lint;
    // A second parser, independent of pugixml, checks that the file is well formed. It has to be
    // installed: if it cannot start, the wait fails and so does the test.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml});
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0);
    const QStringList lignes = LireXml(xml, "MANDAT");
    // Eight liquidations, the budgetary reimputation and the certified one; the third reimputation
    // was neither validated nor certified, and it is not budgetary.
    ASSERT_EQ(lignes.size(), 10);
    // The account is written with a no-break space after it; a plain space in the expected text
    // would look the same and fail.
    const QString nbsp(QChar(0x00A0));
    EXPECT_EQ(lignes[0], QStringLiteral("REJET=|NO_BORDEREAU=1|MANDAT=1|SERVICE=AP|DOMAINE=PEDA|ACTIVITE=0LAB|COMPTE=6064") + nbsp +
                             QStringLiteral("|FOURNISSEUR=DUPONT|TIERS=|MONTANT=250.00|MONTANT_REIMPUTE=0.00|DATE_MANDATEMENT=15/03/2024|"
                                            "REFERENCES=REF|PIECES_JOINTES=1|ENGAGEMENT=|ORIGINE=Saisie(hors extourne)|LIQUIDATION=1|"
                                            "COMMENTAIRE=|NO_FACTURE="));
    // A row that is not found comes back empty, and an empty text neither starts with nor contains
    // what is expected, so its check fails. The bar after the number in "LIQUIDATION=5|" keeps it
    // from matching a longer number.
    const auto ligne = [&](const QString& contient) {
        for (const QString& l : lignes)
            if (l.contains(contient)) return l;
        return QString();
    };
    EXPECT_TRUE(ligne(QStringLiteral("LIQUIDATION=5|")).startsWith(QStringLiteral("REJET=O|")));
    EXPECT_TRUE(ligne(QStringLiteral("REFERENCES=REIMPUT. BUDG.")).contains(QStringLiteral("DATE_MANDATEMENT=02/04/2024")));
    EXPECT_TRUE(ligne(QStringLiteral("REFERENCES=CERT. REIMPUT.")).contains(QStringLiteral("DATE_MANDATEMENT=10/04/2024")));
    EXPECT_TRUE(ligne(QStringLiteral("LIQUIDATION=6|")).isEmpty() == false);
    // Unlike the grid, which shows the net 60, the extraction keeps the initial 100 and gives the
    // reimputed part apart as -40.
    EXPECT_TRUE(ligne(QStringLiteral("MONTANT=100.00|MONTANT_REIMPUTE=-40.00|")).contains(QStringLiteral("LIQUIDATION=6|")));

    // dBase: the same rows, rejection "O"/"N", the account with its no-break space.
    dm->CreerStructureMandatsDbf(dir.filePath(QStringLiteral("mandats.dbf")));
    const TResultatExtraction d = dm->ExtractionMandatsDbfExecute();
    ASSERT_TRUE(d.succes) << d.message.toStdString();
    const QJsonArray t = LireDbf(dir.filePath(QStringLiteral("mandats.dbf")));
    ASSERT_EQ(t.size(), 10);
    const QJsonObject premier = t[0].toObject();
    EXPECT_EQ(premier["ETABLIS"].toString(), QStringLiteral("0750001A"));
    EXPECT_EQ(premier["EXERCICE"].toString(), QStringLiteral("2024"));
    // A row that is not rejected says "N" here, where the XML leaves the element empty.
    EXPECT_EQ(premier["REJET"].toString(), QStringLiteral("N"));
    EXPECT_EQ(premier["COMPTE"].toString(), QStringLiteral("6064") + nbsp);
    EXPECT_EQ(premier["MONTANT"].toString(), QStringLiteral("250.0"));
    EXPECT_EQ(premier["DATE"].toString(), QStringLiteral("2024-03-15"));
    EXPECT_EQ(premier["ORIGINE"].toString(), QStringLiteral("Saisie(hors extourne)"));
}

// The printed list must apply the same strict window as the grid: 150 and 350 lie exactly on the
// edges and are left out, though 350 is also the rejected row.
TEST_F(Listes, PrintedListAmountWindowUsesTheAmountOnTheServiceAndAccount) {
    dm->DefinirRequeteEdition(critere(6, QStringLiteral("250")), 0, TTypeListe::Mandats);
    db::Query& q = dm->tqEditionListe();
    q.Open();
    QStringList l;
    for (q.First(); !q.Eof(); q.Next()) l << q.FieldByName("NUMEROLIQUIDATION").AsString();
    EXPECT_EQ(l, (QStringList{"1", "3", "4"}));
    q.Close();
}

TEST_F(Listes, MarketExtractionWritesRejectedAmountsInBracketsInXmlOnly) {
    QTemporaryDir dir;
    dm->DefinirRequeteEdition(critere(0), 0, TTypeListe::Marche);
    const QString xml = dir.filePath(QStringLiteral("marche.xml"));
    const TResultatExtraction r = dm->ExtractionMarcheExecute(xml);
    ASSERT_TRUE(r.succes) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Les affectations de marché des mandats ont été extraites avec succès."));
    const QStringList lignes = LireXml(xml, "AFFECTATION");
    ASSERT_EQ(lignes.size(), 3);
    EXPECT_TRUE(lignes[2].startsWith(QStringLiteral("REJET=O|NO_BORDEREAU=1|MANDAT=")));
    // The XML amount is text, so it can carry the brackets; the dBase amount further down is a
    // number, and there the REJET column alone marks the rejection.
    EXPECT_TRUE(lignes[2].contains(QStringLiteral("|MONTANT=(350.00)|")));
    EXPECT_TRUE(lignes[1].contains(QStringLiteral("|REAFFECTATION=0|CATEGORIE=Services|")));
    EXPECT_TRUE(lignes[0].contains(QStringLiteral("|COMPTE=6064") + QChar(0x00A0) + QStringLiteral("|")));

    // Given without its extension: the file is then read as "marche.dbf", so the extraction adds
    // it.
    dm->CreerStructureMarcheDbf(dir.filePath(QStringLiteral("marche")));
    ASSERT_TRUE(dm->ExtractionMarcheDbfExecute().succes);
    const QJsonArray t = LireDbf(dir.filePath(QStringLiteral("marche.dbf")));
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[2].toObject()["REJET"].toString(), QStringLiteral("O"));
    EXPECT_EQ(t[2].toObject()["MTEPA"].toString(), QStringLiteral("350.0"));
    EXPECT_EQ(t[0].toObject()["C.RUBRIQUE"].toString(), QStringLiteral("FOUR1"));

    // A slip's own list shows the splits as they were mandated: the one a reaffectation gave the
    // liquidation afterwards is left out, the one it replaced is there.
    dm->DefinirRequeteEdition(critere(0), bordereau, TTypeListe::Marche);
    db::Query& q = dm->tqEditionListe();
    q.Open();
    QStringList l;
    for (q.First(); !q.Eof(); q.Next()) l << q.FieldByName("NUMEROLIQUIDATION").AsString() + QLatin1Char(' ') + q.FieldByName("CodeRubrique").AsString();
    EXPECT_EQ(l, (QStringList{"1 FOUR1", "2 FOUR1", "5 ENTR1"}));
    q.Close();
}

TEST_F(Listes, AnEmptySelectionStillWritesTheEnvelope) {
    QTemporaryDir dir;
    // -1 matches no row, so the query opens but is empty.
    dm->DefinirRequeteEdition(critere(5, QStringLiteral("-1")), 0, TTypeListe::Mandats);
    const QString xml = dir.filePath(QStringLiteral("vide.xml"));
    ASSERT_TRUE(dm->ExtractionMandatsExecute(xml).succes);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(xml.toStdString().c_str()));
    EXPECT_STREQ(doc.document_element().child("PARAMETRES").child_value("EXTRACTION"), "LISTE DES MANDATS");
    EXPECT_TRUE(doc.document_element().child("MANDATS"));
    // The container is present but has no child: a reader of the file finds the usual structure
    // with no rows in it.
    EXPECT_FALSE(doc.document_element().child("MANDATS").first_child());
    // A dBase write without its structure is refused with the warning, and writes nothing.
    TdmMandatement autre(*state->dm, state->Context());
    const TResultatExtraction r = autre.ExtractionMandatsDbfExecute();
    EXPECT_FALSE(r.succes);
    EXPECT_EQ(r.message, QStringLiteral("Création du fichier impossible. Extraction non effectuée"));
}

// ---------------------------------------------------------------- printed lists

namespace {
// The reports lay text out with the application's fonts.
void Appli() {
    // Static, because QGuiApplication keeps references to argc and argv and they must live as long
    // as it does. The application is built on the first call and later calls do nothing, so each
    // printing test can call this whatever the order they run in.
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication app(argc, argv);
}
}  // namespace

TEST_F(Listes, PrintedMandateListBracketsRejectedRowsAndLeavesThemOutOfTheTotals) {
    Appli();
    TSelectionMandats s = critere(0);
    // The query's sort and the options' sort have to agree: the query orders the rows and
    // LignesListeMandats closes a group when its key changes. With different sorts the same group
    // could be totalled several times.
    s.tri = 1;  // service and account: one group each, inside one per service
    dm->DefinirRequeteEdition(s, 0, TTypeListe::Mandats);
    db::Query& q = dm->tqEditionListe();
    q.Open();
    OptionsListeMandats o;
    o.tri = 1;
    o.masque = QStringLiteral("0,.00");
    const std::vector<LigneListeMandats> lignes = LignesListeMandats(q, o);
    // Expected amounts go through the same mask as the list, so the test does not depend on the
    // separators it produces.
    const auto fmt = [&](const char* m) { return formatMask(M(m), o.masque); };
    QStringList totaux, rejetes, reimputations;
    for (const auto& l : lignes) {
        if (l.genre == LigneListeMandats::Total || l.genre == LigneListeMandats::TotalGeneral) totaux << l.fournisseur + QLatin1Char('=') + l.montant;
        // A reimputation received on its new account is an ordinary row, so 7's rejected 30
        // appears here with the reference "CERT.REIMPUT.".
        if (l.rejet && l.genre == LigneListeMandats::Ligne) rejetes << l.liquidation + QLatin1Char('=') + l.montant + QLatin1Char('/') + l.reference;
        // This kind of row is the deduction printed for the original liquidation, hence the
        // negative amounts. Liquidation 8's -10 is there too, although its reimputation is not
        // listed, which is why the 6064 group counts 60 for it.
        if (l.genre == LigneListeMandats::Reimputation) reimputations << l.montant;
    }
    // AP 6064: 250 + (100 - 40) + (80 - 30) + (70 - 10); AP 6068: 150 + 150.01 + the certified
    // reimputation, rejected; VS 6068: 349.99 + the budget reimputation 40, the rejected 350 out.
    EXPECT_EQ(totaux, (QStringList{"TOTAL AP 6064=" + fmt("420"), "TOTAL AP 6068=" + fmt("300.01"),
                                   "TOTAL AP=" + fmt("720.01"), "TOTAL VS 6068=" + fmt("389.99"),
                                   "TOTAL VS=" + fmt("389.99"), "TOTAL=" + fmt("1110")}));
    EXPECT_EQ(rejetes, (QStringList{"7=( " + fmt("30") + " )/CERT.REIMPUT.", "5=( " + fmt("350") + " )/REF"}));
    EXPECT_EQ(reimputations, (QStringList{fmt("-40"), fmt("-30"), fmt("-10")}));
    TEntetePage entete;
    entete.exercice = 2024;
    entete.masqueMontant = o.masque;
    entete.academie = QStringLiteral("PARIS");
    entete.collectivite = QStringLiteral("REGION");
    entete.libelleCollectivite = QStringLiteral("ILE-DE-FRANCE");
    entete.dateTravail = QDate(2024, 3, 15);
    // The pages are built from the same open query that has just given the rows, so it is closed
    // only after the rendering.
    const auto rendu = CreerListeMandats(q, o, entete)->render();
    ASSERT_GE(rendu->pageCount(), 1);
    const QString page = rendu->pageTextDump(0);
    for (const char* t : {"ACADEMIE DE PARIS", "EXERCICE : 2024", "PAGE : 1", "REGION  : ILE-DE-FRANCE",
                          "Edité le 15/03/2024", "LISTE DES MANDATS"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(t))) << t << "\n" << page.toStdString();
    q.Close();
}

TEST_F(Listes, PrintedMandateListShowsEveryConditionAndItsHeadingsBelowThem) {
    Appli();
    const QStringList conditions{QStringLiteral("Service : égal à AP"), QStringLiteral("Fournisseur : commence par DUPONT"),
                                 QStringLiteral("Compte : égal à 6068")};
    TEntetePage entete;
    entete.exercice = 2024;
    entete.dateTravail = QDate(2024, 3, 15);
    // One to three conditions, one per line: the criterion block grows each time and the column
    // headings must move down with it.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        dm->DefinirRequeteEdition(critere(0), 0, TTypeListe::Mandats);
        db::Query& q = dm->tqEditionListe();
        q.Open();
        OptionsListeMandats o;
        o.masque = QStringLiteral("0,.00");
        o.ligneCritere = QStringLiteral("Selection avancée :  ") + conditions.mid(0, n).join(QLatin1Char('\n'));
        const auto rendu = CreerListeMandats(q, o, entete)->render();
        // The rendered document no longer needs the query, which can be closed before the page is
        // examined.
        q.Close();
        // No text may be cut off for want of room in its frame, whatever the number of conditions.
        EXPECT_EQ(rendu->cutTexts(), QStringList());
        // Both start at zero so that a missing text shows: without the criterion the first check
        // fails, and without the "BORD" heading its top stays at zero, above the criterion's
        // bottom, and the second one fails.
        double basCritere = 0, hautTitres = 0;
        for (const report::Element& e : rendu->page(0).elements) {
            if (e.kind != report::Element::Kind::Text) continue;
            if (e.text.startsWith(QStringLiteral("Selection avancée"))) basCritere = e.rect.bottom();
            if (e.text == QLatin1String("BORD")) hautTitres = e.rect.top();
        }
        EXPECT_GT(basCritere, 0.0);
        EXPECT_GE(hautTitres, basCritere);
    }
}

TEST_F(Listes, PrintedMarketListAfterASlipHasNoRejectionColumnAndCountsEveryRow) {
    Appli();
    OptionsListeMarche o;
    o.masque = QStringLiteral("0,.00");
    dm->DefinirRequeteEdition(critere(0), 0, TTypeListe::Marche);
    db::Query& q = dm->tqEditionListe();
    q.Open();
    std::vector<LigneListeMarche> lignes = LignesListeMarche(q, o);
    ASSERT_EQ(lignes.size(), 5u);  // three rows, the total, the note on REAF
    EXPECT_EQ(lignes[2].montant, QStringLiteral("( ") + formatMask(M("350"), o.masque) + QStringLiteral(" )"));
    // 250 + 150: the bracketed 350 is left out as long as the rejection column is printed.
    EXPECT_EQ(lignes[3].montant, formatMask(M("400"), o.masque));
    EXPECT_EQ(lignes[4].genre, LigneListeMarche::Note);
    q.Close();

    // From here on the list is the one that follows a slip. The query object is the same, so the
    // reference q stays good once the query is defined again and reopened.
    o.apresBordereau = true;
    dm->DefinirRequeteEdition(critere(0), bordereau, TTypeListe::Marche);
    q.Open();
    lignes = LignesListeMarche(q, o);
    ASSERT_EQ(lignes.size(), 4u);  // no note
    EXPECT_EQ(lignes[2].montant, formatMask(M("350"), o.masque));
    // 250 + 150 + 350: with no rejection column to explain a difference, the general total counts
    // the rejected row, which is no longer in brackets.
    EXPECT_EQ(lignes[3].montant, formatMask(M("750"), o.masque));
    TEntetePage entete;
    entete.exercice = 2024;
    entete.academie = QStringLiteral("PARIS");
    entete.collectivite = QStringLiteral("REGION");
    entete.libelleCollectivite = QStringLiteral("ILE-DE-FRANCE");
    entete.dateTravail = QDate(2024, 3, 15);
    const auto rendu = CreerListeMarche(q, o, entete)->render();
    ASSERT_GE(rendu->pageCount(), 1);
    const QString page = rendu->pageTextDump(0);
    for (const char* t : {"ACADEMIE DE PARIS", "EXERCICE : 2024", "PAGE : 1", "Le 15/03/2024"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(t))) << t << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("ILE-DE-FRANCE")));  // the local authority: the mandate list's alone
    q.Close();
}

// The market list's groups follow the sort, each closed by "TOTAL", its key and its total: the inner
// groups' totals (and the general one) leave a rejected row out only when the "R." column prints, the
// service's total always leaves it out.
TEST_F(Listes, PrintedMarketListTotalsEachGroupOfTheSort) {
    // A group whose only row is rejected still prints its total, at 0, as VS 6068 does. With sort
    // 7 after the slip, liquidations 1 and 2 are both on FOUR1 and give MAPA 250 + 150 = 400. Sort
    // 4 has no groups and leaves the general total alone.
    struct Cas {
        int tri;
        bool apresBordereau;
        std::vector<const char*> totaux;  // "key=amount" of each group total, then "=general total"
    } const cas[] = {
        {1, false, {"TOTAL AP 6064=250", "TOTAL AP 6068=150", "TOTAL AP=400", "TOTAL VS 6068=0", "TOTAL VS=0", "=400"}},
        {1, true, {"TOTAL AP 6064=250", "TOTAL AP 6068=150", "TOTAL AP=400", "TOTAL VS 6068=350", "TOTAL VS=0", "=750"}},
        {2, false, {"TOTAL 6064=250", "TOTAL 6068=150", "=400"}},
        {5, false, {"TOTAL Fournitures=250", "TOTAL Services=150", "=400"}},
        {6, false, {"TOTAL ENTR1=150", "TOTAL FOUR1=250", "=400"}},
        {7, true, {"TOTAL AO=350", "TOTAL MAPA=400", "=750"}},
        {4, false, {"=400"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(::testing::Message() << "tri " << c.tri << (c.apresBordereau ? " after the slip" : ""));
        TSelectionMandats s = critere(0);
        s.tri = c.tri;
        OptionsListeMarche o;
        o.tri = c.tri;
        o.apresBordereau = c.apresBordereau;
        o.masque = QStringLiteral("0,.00");
        // The slip's id goes with apresBordereau, so the query and the options describe the same
        // list; the query takes the splits as mandated, the options decide how rejected rows are
        // counted.
        dm->DefinirRequeteEdition(s, c.apresBordereau ? bordereau : 0, TTypeListe::Marche);
        db::Query& q = dm->tqEditionListe();
        q.Open();
        QStringList totaux, attendus;
        for (const LigneListeMarche& l : LignesListeMarche(q, o)) {
            // The group's key comes from the rubrique column; the general total is given no key,
            // so it begins with "=".
            if (l.genre == LigneListeMarche::Total) totaux << l.rubrique + QLatin1Char('=') + l.montant;
            if (l.genre == LigneListeMarche::TotalGeneral) totaux << QLatin1Char('=') + l.montant;
        }
        for (const char* t : c.totaux) {
            const QString a = QString::fromUtf8(t);
            // The expected text is cut after its "=" and the amount alone is formatted: "TOTAL
            // AP=400" keeps "TOTAL AP=" and "=400" keeps just "=".
            const qsizetype egal = a.indexOf(QLatin1Char('='));
            attendus << a.left(egal + 1) + formatMask(M(a.mid(egal + 1).toLatin1().constData()), o.masque);
        }
        EXPECT_EQ(totaux, attendus);
        q.Close();
    }
}
