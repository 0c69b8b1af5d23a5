// The two prints of the pending reversements read back from their PDF: the list with its total, the
// market split with the reversement's columns over its market lines, and a restricted user's print.
#include <gtest/gtest.h>

#include "pilvo/corrections/reversements/reversement_reports.h"
#include "pilvo/corrections/reversements/reversements.h"
#include "pilvo/corrections/reversements/tests/corrections_fixture.h"
#include "pilvo/corrections/testing/print_test.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::reversements;
using namespace qor::pilvo::corrections_test;

namespace {

// Saves two reversements through the module under test, prints them to PDF and checks the text of
// the pages. SetUp reseeds the tables and stores one reversement for DUPONT, split over two market
// lines, and one for LEROY without a split; Imprimer then runs the module's query through the
// chosen report. The title test stands apart: it calls a plain function and needs neither the base
// nor a report.
class ReversementPrints : public TestImpression {
  protected:
    // Runs once before the suite's first test, whereas SetUp rebuilds the documents before each
    // one.
    static void SetUpTestSuite() { qor::pilvo::pilvo_test::DemarrerApplicationGui("test_reversement_prints"); }
    void SetUp() override {
        CreerDocuments();
        Demarrer();
        dm = std::make_unique<TdmReversements>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
        TSaisieReversement a;
        a.ligneId = 7001;
        a.montantOffert = dm->MontantReversable(7001);
        a.fournisseurId = 1;
        a.montant = M("100");
        a.reference = QStringLiteral("Trop-perçu");
        a.noAvoir = QStringLiteral("AV-77");
        a.nbPieces = 2;
        a.avecMarche = true;
        a.marche = dm->LireMarcheLiquidation(7001);
        // The split comes back ordered by nomenclature entry, so index 0 is entry 1 (bound 60.00)
        // and index 1 is entry 2 (bound 90.00). 40 and 60 stay within these bounds and add up to
        // the 100 reversed.
        a.marche[0].montant = M("40");
        a.marche[1].montant = M("60");
        // The empty callback is enough because a liquidation line is given: the question about
        // opening a budget line only concerns reversements without prior mandate. A failed
        // assertion here also keeps the test body from running.
        ASSERT_EQ(dm->Enregistrer(0, a, TReversementLu{}, {}).issue, Issue::Sauvee);
        // The copy keeps the reference and the number of documents. The split must be cleared,
        // since liquidation 702 has no market lines.
        TSaisieReversement b = a;
        b.ligneId = 7021;
        b.montantOffert = dm->MontantReversable(7021);
        b.fournisseurId = 2;
        b.montant = M("12.5");
        b.avecMarche = false;
        b.marche.clear();
        b.noAvoir = QStringLiteral("AV-78");
        ASSERT_EQ(dm->Enregistrer(0, b, TReversementLu{}, {}).issue, Issue::Sauvee);
    }
    QStringList Imprimer(TdmReversements& module, int kind) {
        db::Query q(&state->dm->MyConnection());
        module.PreparerEdition(q, kind, 0, QString(), 0);
        const TEntetePage e = TEntetePage::Lire(Base(), QStringLiteral("0750001A"));
        const QString titre = TitreSelectionReversements(0, QString(), 0, kind != 0);  // as the window builds it
        auto r = kind == 0 ? CreerListeReversements(q, e, titre, 2) : CreerAffectationsReversements(q, e, titre, 2);
        return Pages(*r, QStringLiteral("rev%1.pdf").arg(kind));
    }
    std::unique_ptr<TdmReversements> dm;
};

TEST_F(ReversementPrints, TheListShowsEachReversementAndTheirTotal) {
    const QStringList pages = Imprimer(*dm, 0);
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    // The total is 100.00 + 12.50 = 112.50.
    for (const char* attendu : {"Reversement en attente d'édition", "Pour tous les reversements-Par ordre chronologique",
                                "Référence / N° Avoir", "DUPONT", "LEROY", "AV-77", "100.00", "12.50", "112.50", "Total"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(attendu))) << attendu << "\n" << p.toStdString();
}

TEST_F(ReversementPrints, TheMarketSplitShowsTheMarketLinesUnderTheirReversement) {
    const QStringList pages = Imprimer(*dm, 1);
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    for (const char* attendu : {"Affectation des reversements", "Pour tous les reversements - Par ordre chronologique",
                                "Fournitures de bureau (FOUR1)", "Entretien (ENTR1)", "MAPA", "40.00",
                                "60.00", "DUPONT"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(attendu))) << attendu << "\n" << p.toStdString();
    // LEROY's reversement has no split: it is not printed there.
    EXPECT_FALSE(p.contains(QStringLiteral("LEROY")));
    // The reversement has two market lines but its own columns are printed once, so the supplier's
    // name must not be repeated.
    EXPECT_EQ(p.count(QStringLiteral("DUPONT")), 1);
}

// The list's selection line and the market split's, which writes the activity without its accent and
// parts the order by " - ".
TEST(ReversementSelectionLine, TheListAndTheMarketSplitWriteItTheirWay) {
    struct Cas {
        int selection, tri;
        bool marche;
        const char* attendu;
    };
    // Selection 7 lies outside the known range 0 to 6 and gives an empty title.
    for (const Cas& c : {Cas{3, 0, false, "Pour l'activité 0LAB-Par ordre chronologique"},
                         Cas{3, 1, true, "Pour l'activite 0LAB - Par ordre d imputation"},
                         Cas{1, 0, true, "Pour le service 0LAB - Par ordre chronologique"},
                         Cas{0, 1, false, "Pour tous les reversements-Par ordre d imputation"},
                         Cas{7, 0, true, ""}}) {
        const QString valeur = c.selection == 0 ? QString() : QStringLiteral("0LAB");
        EXPECT_EQ(TitreSelectionReversements(c.selection, valeur, c.tri, c.marche), QString::fromUtf8(c.attendu)) << c.attendu;
    }
}

TEST_F(ReversementPrints, ARestrictedUserPrintsOnlyWhatHeMaySee) {
    Sql("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 2)");
    TdmReversements restreint(*state->dm, state->Context(), TRestrictionsUtilisateur{7, 0, 0});
    db::Query q(&state->dm->MyConnection());
    restreint.PreparerEdition(q, 0, 0, QString(), 0);
    EXPECT_TRUE(q.IsEmpty());
}

}  // namespace
