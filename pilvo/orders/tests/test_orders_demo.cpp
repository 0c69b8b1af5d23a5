// On the demonstration base, LYCEE CONDORCET's waiting items are those the triggers count: one revenue
// slip orders each of them and takes exactly what they weigh off the budget line's waiting revenues,
// its earlier totals carrying on from the printed slips; one reduction slip orders the waiting
// reductions without moving any budget-line counter.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "pilvo/orders/reduction/reduction_slips.h"
#include "pilvo/orders/revenue/revenue_slips.h"
#include "pilvo/testing/demo_base.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::pilvo::orders;
using namespace qor::testing;

namespace {

// Passed for both arguments of ForEstablishment.
const QString kEtab = QStringLiteral("0750001A");

// The parse result is dereferenced without a check, so each amount text given here must be one
// that Currency::parse accepts.
Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Fixture over the demonstration base. compteurs, ordres and totaux read the tables directly, so a
// slip is checked by what was stored and not by what the data modules report.
class OrdresDemo : public qor::pilvo::pilvo_test::TestBaseDemo {
  protected:

    // gtest runs this once for the whole suite, before its first test, and not again before each
    // test.
    static void SetUpTestSuite() { CreerBase("demo_ordres"); }
    db::Connection& c() { return dm->MyConnection(); }
    // The working date, 25 April 2018, falls after the dates of the printed slips that the trees
    // show, the latest being 12 April.
    SessionContext session() const {
        SessionContext s = SessionContext::ForEstablishment(kEtab, kEtab, 1);
        s.nbDecimales = 2;
        s.dateTravail = QDate(2018, 4, 25);
        return s;
    }
    // The revenue budget line's counters, in a fixed order.
    std::vector<Currency> compteurs() {
        // The tests address these columns by position: 0 and 1 are the waiting revenues, 2 and 3
        // the gross ones, 4 the cancellations. Reordering the SELECT would silently change what
        // each check means.
        auto q = db::OpenStatement(c(), QStringLiteral("SELECT RECETTES_EN_COURS, RECETTES_EN_COURS_EXTOURNE, RECETTES_BRUTES, "
                                                       "RECETTES_BRUTES_EXTOURNE, ANNULATIONS_RECETTES FROM IMPUTATIONS "
                                                       "WHERE IMPUTATION_ID = 4209"),
                                   {});
        std::vector<Currency> v;
        // The bound must equal the number of selected columns.
        for (int i = 0; i < 5; ++i) v.push_back(q->Fields(i).AsCurrency());
        return v;
    }
    // "number origin debtor reference amount pieces" of a slip's orders, by number.
    QStringList ordres(const char* table, const char* cle, std::int64_t bordereau) {
        // Table and key names are pasted into the text because SQL cannot bind identifiers; the
        // slip's id is bound. The key settles the order of rows that share a number.
        auto q = db::OpenStatement(c(),
                                   QStringLiteral("SELECT NUMERO, ORIGINE, DEBITEUR, REFERENCE, MONTANT, NB_PIECES FROM %1 "
                                                  "WHERE BORDEREAU_ID = :B ORDER BY NUMERO, %2")
                                       .arg(QString::fromLatin1(table), QString::fromLatin1(cle)),
                                   {{QStringLiteral("B"), bordereau}});
        QStringList l;
        // One row becomes one text, such as "8|I|CLUB DE JUDO DU 5E|Location de la salle
        // polyvalente|150.00|1".
        for (q->First(); !q->Eof(); q->Next())
            l << QStringList{q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsString(),
                             q->Fields(3).AsString(), q->Fields(4).AsCurrency().toString(2), q->Fields(5).AsString()}
                     .join(QLatin1Char('|'));
        return l;
    }
    // A null rejected total reads "null", which keeps it apart from a stored zero, "0.00".
    QStringList totaux(std::int64_t bordereau) {
        auto q = db::OpenStatement(c(),
                                   QStringLiteral("SELECT NUMERO, TOTAL_ANTERIEURS, TOTAL_NB_PIECES_ANTERIEURS, TOTAL_REJETS "
                                                  "FROM BORDEREAUX WHERE BORDEREAU_ID = :B"),
                                   {{QStringLiteral("B"), bordereau}});
        return {q->Fields(0).AsString(), q->Fields(1).AsCurrency().toString(2), q->Fields(2).AsString(),
                q->Fields(3).IsNull() ? QStringLiteral("null") : q->Fields(3).AsCurrency().toString(2)};
    }
};

// Checks the tree of printed slips, then one slip's statement, then generates and compares the
// counters before and after.
TEST_F(OrdresDemo, TheWaitingRevenuesMakeOneSlipThatTakesExactlyWhatTheyWeigh) {
    TdmBordereauxRecette recettes(*dm, session());
    const TNoeudArbre arbre = recettes.ConstruireArbreBordereaux();
    // Three printed slips and one more node at index 0. The slips follow from the newest, number 3
    // at index 1, to the oldest, number 1 at index 3. The size is asserted because the next lines
    // index the list.
    ASSERT_EQ(arbre.enfants.size(), 4u);
    EXPECT_EQ(arbre.enfants[3].libelle, QStringLiteral("1 du 06/03/2018 (Edité)"));
    EXPECT_EQ(arbre.enfants[1].libelle, QStringLiteral("3 du 10/04/2018 (Edité)"));
    EXPECT_EQ(arbre.enfants[1].noeud.Montant, M("512.00"));
    EXPECT_EQ(arbre.enfants[2].libelle, QStringLiteral("2 du 20/03/2018 (Edité)"));
    EXPECT_EQ(arbre.enfants[2].noeud.Montant, M("1650.00"));

    // Slip 2's mémoire statement: order 4's two mémoires, by their service lines.
    recettes.PreparerEditionBordereau(63002);
    // The query belongs to the data module and is opened only after PreparerEditionBordereau has
    // pointed it at slip 63002.
    db::Query& etat = recettes.tqEditionEtatRecap;
    etat.Open();
    QStringList lignes;
    for (etat.First(); !etat.Eof(); etat.Next())
        lignes << etat.FieldByName(QStringLiteral("COLUMN2")).AsString() + QLatin1Char(' ') +
                      etat.FieldByName(QStringLiteral("COLUMN10")).AsString() + QLatin1Char(' ') +
                      etat.FieldByName(QStringLiteral("COLUMN13")).AsCurrency().toString(2);
    etat.Close();
    EXPECT_EQ(lignes, (QStringList{"2 Hébergement 30.00", "2 Repas 60.00", "3 Repas 60.00"}));

    // Must be read before the generation, as the checks below are differences and not fixed
    // balances.
    const std::vector<Currency> avant = compteurs();
    // The callback answers whether the slip was printed; true lets the generation be kept.
    const TResultatGeneration r = recettes.EditionBordereau([](std::int64_t) { return true; });
    // Fatal on failure, because the id of the new slip is used from here on.
    ASSERT_EQ(r.issue, TIssueGeneration::Cree) << r.message.toStdString();
    // Numbers 8 to 12. The amounts add up to 978.00, which is the 678.00 and 300.00 that leave the
    // two waiting counters below.
    EXPECT_EQ(ordres("ORDRES_RECETTES", "ORDRE_RECETTES_ID", r.bordereauId),
              (QStringList{"8|I|CLUB DE JUDO DU 5E|Location de la salle polyvalente|150.00|1",
                           "9|X|REGION ILE-DE-FRANCE|Subvention voyages 2017 - complément|350.00|1",
                           "10|M|ASSOCIATION DES PARENTS D'ELEVES|APE 04/2018|50.00|1",
                           "11|M|ASSOCIATION DES PARENTS D'ELEVES|APE 03/2018|8.00|1",
                           "12|E|CONSEIL DEPARTEMENTAL|F2018-047|420.00|1"}));
    // The rejected order 3 is not yet on a rejections slip: no rejected total.
    EXPECT_EQ(totaux(r.bordereauId), (QStringList{"4", "2892.00", "9", "null"}));
    const std::vector<Currency> apres = compteurs();
    // What leaves a waiting counter enters the gross counter beside it: 678.00 from index 0 to 2,
    // 300.00 from index 1 to 3. The operands are swapped between the two pairs so that each
    // difference is positive.
    EXPECT_EQ(avant[0] - apres[0], M("678.00"));
    EXPECT_EQ(avant[1] - apres[1], M("300.00"));
    // A default Currency is zero, so this counter held exactly 300.00 before the slip.
    EXPECT_EQ(apres[1], Currency());
    EXPECT_EQ(apres[2] - avant[2], M("678.00"));
    EXPECT_EQ(apres[3] - avant[3], M("300.00"));
    EXPECT_EQ(apres[4], avant[4]);

    // Nothing is left waiting.
    recettes.ConstruireArbreBordereaux();
    // The callback would accept the print, so the outcome can only come from the lack of items.
    EXPECT_EQ(recettes.EditionBordereau([](std::int64_t) { return true; }).issue, TIssueGeneration::Aucune);
}

// Same course as the revenue test, except that the counters must come out identical.
TEST_F(OrdresDemo, TheWaitingReductionsMakeOneSlipAndMoveNoCounter) {
    TdmBordereauxReduction reductions(*dm, session());
    const TNoeudArbre arbre = reductions.ConstruireArbreBordereaux();
    // Two printed slips and the node at index 0.
    ASSERT_EQ(arbre.enfants.size(), 3u);
    EXPECT_EQ(arbre.enfants[1].libelle, QStringLiteral("2 du 12/04/2018 (Edité)"));
    EXPECT_EQ(arbre.enfants[1].noeud.Montant, M("46.00"));

    const std::vector<Currency> avant = compteurs();
    const TResultatGeneration r = reductions.EditionBordereau([](std::int64_t) { return true; });
    ASSERT_EQ(r.issue, TIssueGeneration::Cree) << r.message.toStdString();
    QStringList l = ordres("ORDRES_ANNUL_RECETTES", "ORDRE_ANNUL_RECETTE_ID", r.bordereauId);
    // "4|M|COLLEGE JEAN MOULIN|..." would become "M|COLLEGE JEAN MOULIN|...".
    for (QString& o : l) o = o.section(QLatin1Char('|'), 1);  // the numbers' order is the renumbering's
    // With the numbers gone the rows need an order of their own, so they are compared sorted as
    // text.
    l.sort();
    EXPECT_EQ(l, (QStringList{"E|COMMUNE DE PARIS|F2018-031/2|30.00|1",
                              "I|ASSOCIATION SPORTIVE|Location du gymnase - remise|20.00|1",
                              "I|SARL BATIMENTS DU CENTRE|Avoir TA 2018|100.00|1",
                              "M|COLLEGE JEAN MOULIN|BC 2018-11|4.00|1"}));
    // Third slip. Of the 96.00 carried over, 46.00 is slip 2's amount checked above.
    EXPECT_EQ(totaux(r.bordereauId), (QStringList{"3", "96.00", "3", "null"}));
    // Compares all five counters at once.
    EXPECT_EQ(compteurs(), avant);
}

}  // namespace
