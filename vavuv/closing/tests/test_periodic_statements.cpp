// The periodic statements: the natures of a period or of every period, when a period started (the
// habilitation's reception for the first, none when received after it, the previous period's date
// otherwise), the statement by pdftotext (one nature chosen, the annual statement, the expenses'
// side, the observations' title and the day of each line), nothing to print, and the history's tree
// and grids.
#include "vavuv/closing/tests/support_releves.h"

using namespace releves_test;

namespace {

// The pointer only gives the call a place to run during static initialisation, before the tests
// start. GoogleTest owns the environment and deletes it.
const auto* const gui = ::testing::AddGlobalTestEnvironment(new depenses_test::Gui);

TEST_F(Releves, TheNaturesOfAPeriodOrOfEveryPeriod) {
    auto dm = module();
    // The codes are compared as one string, so their order counts too: REPAS comes before CANT
    // here, while the history's grid of the same period goes by code.
    EXPECT_EQ(codes(dm.ListerNatures(cpRecettes, p1)), QStringLiteral("REPAS CANT DIVERS"));
    EXPECT_EQ(codes(dm.ListerNatures(cpRecettes, p2)), QStringLiteral("REPAS"));
    // REPAS has lines in both periods and must still be listed once.
    EXPECT_EQ(codes(dm.ListerNatures(cpRecettes, kToutesPeriodes)), QStringLiteral("REPAS CANT DIVERS"));
    EXPECT_EQ(codes(dm.ListerNatures(cpAvances, a1)), QStringLiteral("FOURN LIVRES"));
    // A day not yet closed on the side counts in no period.
    EXPECT_EQ(codes(dm.ListerNatures(cpAvances, kToutesPeriodes)), QStringLiteral("FOURN LIVRES"));
}

TEST_F(Releves, APeriodStartsAtThePreviousOneOrAtTheHabilitationsReception) {
    auto dm = module();
    EXPECT_EQ(dm.DateDebutPeriode(cpRecettes, p2), QDateTime(QDate(2018, 6, 10), QTime(17, 30)));
    // No earlier receipts period exists, so the start is the reception day at midnight, with no
    // closing time to take over.
    EXPECT_EQ(dm.DateDebutPeriode(cpRecettes, p1), QDateTime(QDate(2018, 5, 1), QTime(0, 0)));
    // The reception moves past the closing of p1 (10 June, 17:30), so that period has no known
    // start and its statement prints a wording instead of a date. The same module is asked again,
    // so it must not answer with the date it gave before the update.
    Sql(QStringLiteral("UPDATE REGIES_RECETTES SET DATE_RECEPTION = '2018-06-11' WHERE VAVUV_ID = %1").arg(kRegie));
    EXPECT_FALSE(dm.DateDebutPeriode(cpRecettes, p1).has_value());
    EXPECT_TRUE(texte(cpRecettes, p1).contains(QStringLiteral("PREMIERE PERIODE")));
}

TEST_F(Releves, TheStatementPrintsTheChosenNaturesWithTheirTotals) {
    const QString seule = texte(cpRecettes, p1, {QStringLiteral("CANT")});
    EXPECT_TRUE(seule.contains(QStringLiteral("RELEVE PERIODIQUE POUR LA NATURE DE RECETTES CANT - Cantine"))) << seule.toStdString();
    EXPECT_FALSE(seule.contains(QStringLiteral("REPAS - Repas")));
    EXPECT_TRUE(seule.contains(QStringLiteral("PERIODE DEBUTEE LE 01/05/2018 00:00:00")));
    EXPECT_TRUE(seule.contains(QStringLiteral("TOTAL ") + qor::MontantToStr(M("20.50"))));
    EXPECT_TRUE(seule.contains(QStringLiteral("VISA")));
    EXPECT_TRUE(seule.contains(QString::fromUtf8("JD. N° 1")));
    EXPECT_TRUE(seule.contains(QString::fromUtf8("Le Régisseur")));

    // None chosen: every nature, each on its own pages numbered from 1.
    const QString toutes = texte(cpRecettes, p1);
    for (const char* n : {"CANT - Cantine", "DIVERS - Divers", "REPAS - Repas"})
        EXPECT_TRUE(toutes.contains(QLatin1String(n))) << n;
    // One first page for each of the three natures; numbering that ran on through the document
    // would give a count of 1.
    EXPECT_EQ(toutes.count(QStringLiteral("PAGE : 1")), 3) << toutes.toStdString();

    const QString deux = texte(cpRecettes, p2);
    EXPECT_TRUE(deux.contains(QStringLiteral("PERIODE DEBUTEE LE 10/06/2018 17:30:00")));
    EXPECT_TRUE(deux.contains(QString::fromUtf8("JD. N° 2")));

    // Over every period the total adds up both closings: REPAS has 10 in p1 and 7 in p2, hence 17.
    const QString annuel = texte(cpRecettes, kToutesPeriodes, {QStringLiteral("REPAS")});
    EXPECT_TRUE(annuel.contains(QStringLiteral("RELEVE ANNUEL")));
    EXPECT_TRUE(annuel.contains(QStringLiteral("TOTAL ") + qor::MontantToStr(M("17"))));

    const QString depenses = texte(cpAvances, a1);
    EXPECT_TRUE(depenses.contains(QStringLiteral("RELEVE PERIODIQUE POUR LA NATURE DE DEPENSES FOURN")));
    EXPECT_TRUE(depenses.contains(QStringLiteral("TOTAL ") + qor::MontantToStr(M("3"))));
    EXPECT_TRUE(depenses.contains(QStringLiteral("DEP.ZID")));
}

TEST_F(Releves, APeriodWithoutLinesHasNothingToPrint) {
    // Closes a second advances period that has no expense line, so its list of natures is empty.
    const long long a2 = cloturer("AVANCE", 2, "2018-06-14 18:00:00");
    auto dm = module();
    EXPECT_TRUE(dm.ListerNatures(cpAvances, a2).empty());
    try {
        dm.EditerReleves(cpAvances, a2, {}, QString());
        // Reached only if no exception was thrown; without it a statement printed for an empty
        // period would pass unnoticed.
        ADD_FAILURE() << "an empty statement";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), TdmRelevesPeriodiques::kRienAImprimer);
    }
    // The history shows it without amount.
    const auto racine = dm.DefinirRequeteGrilleVisu(0, cpAvances, kToutesPeriodes);
    // Stops the test before the indexing below. The latest period comes first, so the empty one is
    // at index 0.
    ASSERT_EQ(racine.lignes.size(), 2u);
    EXPECT_EQ(racine.lignes[0].numero, 2);
    // The amount is absent rather than zero.
    EXPECT_FALSE(racine.lignes[0].montant.has_value());
    EXPECT_EQ(racine.lignes[1].montant, M("15"));
}

TEST_F(Releves, TheHistoryTreeAndGrids) {
    auto dm = module();
    const auto arbre = dm.ConstruireArbre(cpRecettes);
    ASSERT_EQ(arbre.size(), 2u);
    EXPECT_EQ(LibelleNoeud(arbre[0]), QString::fromUtf8("N° 2 du 14/06/2018 18:00:00"));
    EXPECT_EQ(arbre[1].periodeId, p1);
    const auto racine = dm.DefinirRequeteGrilleVisu(0, cpRecettes, kToutesPeriodes);
    ASSERT_EQ(racine.lignes.size(), 2u);
    EXPECT_EQ(racine.lignes[0].montant, M("7"));
    // The sum of the period's natures: 20.50 + 5 + 10 = 35.50.
    EXPECT_EQ(racine.lignes[1].montant, M("35.50"));
    // Level 0 above gave one line per period; level 1 with a period's key gives one line per
    // nature of that period.
    const auto periode = dm.DefinirRequeteGrilleVisu(1, cpRecettes, p1);
    QStringList natures;
    for (const auto& l : periode.lignes) natures << l.code + QLatin1Char('=') + l.montant->toString();
    EXPECT_EQ(natures.join(QLatin1Char(' ')), QStringLiteral("CANT=%1 DIVERS=%2 REPAS=%3")
                                                  .arg(M("20.50").toString(), M("5").toString(), M("10").toString()));
    EXPECT_EQ(periode.total, M("35.50"));
    qor::testing::ExpectBooksBalanced(Base());
}

}  // namespace
