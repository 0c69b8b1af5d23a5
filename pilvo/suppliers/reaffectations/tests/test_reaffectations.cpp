// Reaffectations against the base: the cascade offers only what may be moved, each kind of move
// writes the chain and the running totals it should, a deletion gives every total back, the heading
// flag follows its rule, and a change that came from another user is refused whole.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "pilvo/suppliers/reaffectations/reaffectation_data.h"
#include "pilvo/suppliers/reaffectations/tests/reaffectation_fixture.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::market;
using namespace qor::pilvo::reaffectations;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// A single connection serves the whole file and is closed when the process ends. The tests use it
// to seed, to play the other user and to read the rows back, while the module under test is built
// on the program state's main module.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

std::int64_t entier(const QString& sql) { return db::ScalarInteger(base(), sql); }
QString texte(const QString& sql) { return db::ScalarString(base(), sql); }
// Reads one running total of one market entry. The column name goes into the statement's text
// because an identifier cannot be bound, so it has to be a column name written in the test.
Currency cumul(const char* colonne, long long nomenclature) {
    return db::ScalarCurrency(base(), QStringLiteral("SELECT ") + QString::fromLatin1(colonne) +
                                          QStringLiteral(" FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = ") +
                                          QString::number(nomenclature));
}
// The parsed value is used without a check, so the text must be a well-formed amount such as
// "600".
Currency montant(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Keeps the order of the combo lines, so that comparing the result with a list checks the sorting
// as well as the content.
QStringList textes(const TLignesCombo& lignes) {
    QStringList l;
    for (const auto& x : lignes) l << x.texte;
    return l;
}

// Drives the entry module directly, without a window: the helpers read the assignments, pass them
// back as the screen would, and the tests compare the totals and the chain before and after.
// Refusals show as a false result and a scripted message, since no real dialog opens.
class Reaffectations : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        // Seeding comes first and removes every earlier reaffectation, so no test depends on what
        // another one left.
        SemerReaffectations(base());
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmReaffectMarche>(*state->dm, state->Context());
    }
    void TearDown() override {
        // The module was built on *state->dm and has to go before the state.
        dm.reset();
        state.reset();
    }
    // A creation as the entry window makes it: the origin read as validated, then the new split.
    bool creer(long long liquidation, const TAffectationMarche& nouvelle, bool surMarche) {
        // The third argument of LireInfosMarche chooses the assignment read: true for the one in
        // force, false for the one that a pending reaffectation brings.
        TAffectationMarche origine;
        const TInfosMarche o = dm->LireInfosMarche(liquidation, origine, true);
        return dm->AjoutReaffect(liquidation, o.affectationId, origine, nouvelle, o.surMarche, surMarche);
    }
    // Reads both assignments again just before deleting, so the copies passed are up to date. If
    // this fails, the cause is the state of the reaffectation and not an old reading.
    bool supprimer(long long liquidation) {
        TAffectationMarche origine, enAttente;
        const TInfosMarche o = dm->LireInfosMarche(liquidation, origine, true);
        const TInfosMarche p = dm->LireInfosMarche(liquidation, enAttente, false);
        return dm->SuppReaffect(o.affectationId, p.affectationId, origine, enAttente, o.surMarche, p.surMarche);
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmReaffectMarche> dm;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

}  // namespace

TEST_F(Reaffectations, TheCascadeOffersPrintedSlipsAndFreeUnreversedLiquidations) {
    // The argument -1 stands for no liquidation already open. Slip 2 has no printing date and is
    // left out, and mandate 3 with liquidation 15 goes with it.
    EXPECT_EQ(textes(dm->RemplirComboBordereaux(-1)), QStringList{QStringLiteral("n° 1 du 10/02/2024")});
    EXPECT_EQ(textes(dm->RemplirComboMandats(57001, -1)),
              (QStringList{QStringLiteral("n° 1 : ADMIN - 6068"), QStringLiteral("n° 2 : ENSEI - 6063")}));
    const TLignesCombo liquidations = dm->RemplirComboLiquidations(57001, -1);
    ASSERT_EQ(liquidations.size(), 2u);
    EXPECT_EQ(liquidations[0].texte, QStringLiteral("n° 11 - ") + MontantToStr(montant("600")) + QStringLiteral(" - PAPETERIE DUPONT"));
    EXPECT_EQ(liquidations[0].id, kLiq11);
    EXPECT_EQ(liquidations[0].Montant, montant("600"));
    // Mandate 2: liquidation 14 is reversed.
    EXPECT_EQ(textes(dm->RemplirComboLiquidations(57002, -1)), QStringList{QStringLiteral("n° 13 - ") + MontantToStr(montant("300")) + QStringLiteral(" - PAPETERIE DUPONT")});

    // Once a reaffectation of 11 is pending, 11 is no longer offered; opening it shows it alone.
    TAffectationMarche nouvelle;
    // The split covers the full 600 of liquidation 11, moved from FOUR1 x MAPA to ENTR1 x MAPA off
    // the forecast.
    Ligne(nouvelle, 2, 1, "N", "600");
    ASSERT_TRUE(creer(kLiq11, nouvelle, true));
    EXPECT_EQ(textes(dm->RemplirComboLiquidations(57001, -1)), QStringList{QStringLiteral("n° 12 - ") + MontantToStr(montant("400")) + QStringLiteral(" - INFORMATIQUE MARTIN")});
    // With the liquidation given, the list holds that one alone, although it is pending and number
    // 12 of the same mandate is still free.
    EXPECT_EQ(dm->RemplirComboLiquidations(57001, kLiq11).size(), 1u);
    EXPECT_EQ(textes(dm->RemplirComboBordereaux(kLiq11)), QStringList{QStringLiteral("n° 1 du 10/02/2024")});
}

TEST_F(Reaffectations, EachKindOfMoveWritesTheChainAndTheTotalsThenDeletionGivesEveryTotalBack) {
    // One row per kind of move, with the totals of entry 1 as text. The fixture starts that entry
    // at 600 mandated and 0 reaffected, so "1000" is 600 + 400 for liquidation 12 and "900" is 600
    // + 300 for liquidation 13.
    struct Cas {
        const char* nom;
        long long liquidation;
        bool versMarche;
        // Expected after creation: entry 1's MANDATE_EPCP and REAFFECTE_EPCP, lines of the new assignment,
        // whether an origin row is marked.
        const char* mandate1;
        const char* reaffecte1;
        int lignes;
        bool origineMarquee;
    } cas[] = {
        // 600 EPA on FOUR1 x MAPA moves to ENTR1 x AO off the forecast: a new entry takes it.
        {"from the nomenclature to it", kLiq11, true, "600", "600", 1, true},
        // 400 off the nomenclature goes onto FOUR1 x MAPA EPA: no REAFFECTE total moves.
        {"from outside to it", kLiq12, true, "1000", "0", 1, true},
        // No assignment at all: nothing is marked.
        {"from no assignment to it", kLiq13, true, "900", "0", 1, false},
        // Off the nomenclature: no line and no MANDATE increment.
        {"from it to outside", kLiq11, false, "600", "600", 0, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case starts from fresh rows. Without this the entries created by one case would
        // still be there for the next.
        SemerReaffectations(base());
        const QString avant = EtatCompteurs(base());
        TAffectationMarche nouvelle;
        // The split of liquidation 11 is filled even for the move off the nomenclature. There it
        // must be ignored, and the case expects no line to be written.
        if (c.liquidation == kLiq11)
            Ligne(nouvelle, 2, 2, "N", "600");
        else
            Ligne(nouvelle, 1, 1, "O", c.liquidation == kLiq12 ? "400" : "300");
        ASSERT_TRUE(creer(c.liquidation, nouvelle, c.versMarche));
        const long long r = dm->DerniereReaffectation();
        // A move away does not reduce what was mandated on the old entry. For liquidation 11,
        // MANDATE_EPCP stays at 600 and the same 600 is added to REAFFECTE_EPCP, so both totals
        // have to be read together.
        EXPECT_EQ(cumul("MANDATE_EPCP", 1), montant(c.mandate1));
        EXPECT_EQ(cumul("REAFFECTE_EPCP", 1), montant(c.reaffecte1));
        // A reaffectation is linked to two assignments: the one it creates carries its id in
        // RECOIT_DE_REAFFECTATION_ID, and the one it starts from carries it in
        // DONNE_A_REAFFECTATION_ID. Liquidation 13 has no assignment to start from, so only the
        // first link exists.
        const long long recue =
            entier(QStringLiteral("SELECT LIQUIDATION_AFFECTATION_ID FROM LIQUIDATIONS_AFFECTATIONS WHERE "
                                  "RECOIT_DE_REAFFECTATION_ID = ") + QString::number(r));
        EXPECT_EQ(texte(QStringLiteral("SELECT MARCHE FROM LIQUIDATIONS_AFFECTATIONS WHERE LIQUIDATION_AFFECTATION_ID = ") +
                        QString::number(recue)),
                  c.versMarche ? QStringLiteral("O") : QStringLiteral("N"));
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATION_SUR_MARCHE WHERE LIQUIDATION_AFFECTATION_ID = ") +
                         QString::number(recue)),
                  c.lignes);
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS_AFFECTATIONS WHERE DONNE_A_REAFFECTATION_ID = ") +
                         QString::number(r)),
                  c.origineMarquee ? 1 : 0);
        // Number 0 marks a reaffectation that is still pending.
        EXPECT_EQ(entier(QStringLiteral("SELECT NUMERO FROM REAFFECTATIONS WHERE REAFFECTATION_ID = ") + QString::number(r)), 0);
        // The pair ENTR1 x AO has no entry in the fixture, so the creation must add one. Its 600
        // goes to the total off the forecast because the line is flagged "N".
        if (c.liquidation == kLiq11 && c.versMarche) {
            const long long nouvelleEntree = entier(QStringLiteral(
                "SELECT NOMENCLATURE_MARCHE_ID FROM NOMENCLATURES_MARCHES WHERE RUBRIQUE_MARCHE_ID = 2 AND PROCEDURE_ACHAT_ID = 2"));
            EXPECT_EQ(cumul("MANDATE_NON_PREVU", nouvelleEntree), montant("600"));
        }
        // Deleting must undo both links, the new lines and both kinds of totals. EtatCompteurs
        // reads only entries with a total other than zero, so an entry added by the creation does
        // not spoil the comparison.
        ASSERT_TRUE(supprimer(c.liquidation));
        const QString apres = EtatCompteurs(base());
        // A pair created for the new split stays, with its totals back at zero.
        EXPECT_EQ(apres, avant);
        EXPECT_TRUE(messages.Messages().empty());
    }
    qor::testing::ExpectBooksBalanced(base());
}

TEST_F(Reaffectations, AModificationReplacesTheNewLinesAndTheirTotalsOnly) {
    const QString avant = EtatCompteurs(base());
    TAffectationMarche nouvelle;
    Ligne(nouvelle, 2, 1, "N", "600");
    ASSERT_TRUE(creer(kLiq11, nouvelle, true));
    // The entry is looked up by heading and procedure because the creation gave it its id.
    const long long entree21 = entier(QStringLiteral(
        "SELECT NOMENCLATURE_MARCHE_ID FROM NOMENCLATURES_MARCHES WHERE RUBRIQUE_MARCHE_ID = 2 AND PROCEDURE_ACHAT_ID = 1"));

    TAffectationMarche enregistree, modifiee;
    const TInfosMarche p = dm->LireInfosMarche(kLiq11, enregistree, false);
    ASSERT_TRUE(p.surMarche);
    // The new split still totals 600 but is spread over two entries, one off the forecast (200)
    // and one on it (400).
    Ligne(modifiee, 2, 1, "N", "200");
    Ligne(modifiee, 1, 2, "O", "400");
    ASSERT_TRUE(dm->ModifReaffect(p.affectationId, modifiee, enregistree, true));
    const long long entree12 = entier(QStringLiteral(
        "SELECT NOMENCLATURE_MARCHE_ID FROM NOMENCLATURES_MARCHES WHERE RUBRIQUE_MARCHE_ID = 1 AND PROCEDURE_ACHAT_ID = 2"));
    // The 600 put there by the creation is taken back before the 200 is added. Adding alone would
    // give 800.
    EXPECT_EQ(cumul("MANDATE_NON_PREVU", entree21), montant("200"));
    EXPECT_EQ(cumul("MANDATE_EPCP", entree12), montant("400"));
    // The origin's REAFFECTE total is left as the creation set it.
    EXPECT_EQ(cumul("REAFFECTE_EPCP", 1), montant("600"));
    TAffectationMarche relue;
    dm->LireInfosMarche(kLiq11, relue, false);
    // Two lines prove that the old one was replaced; had it been kept, there would be three lines
    // and a total of 1200.
    EXPECT_EQ(relue.Count(), 2);
    EXPECT_EQ(relue.GetTotal(), montant("600"));

    ASSERT_TRUE(supprimer(kLiq11));
    // The deletion follows the modified split and not the first one: 200 and 400 are taken off
    // their two entries, and the 600 marked on the origin is given back.
    EXPECT_EQ(EtatCompteurs(base()), avant);
    qor::testing::ExpectBooksBalanced(base());
}

TEST_F(Reaffectations, TheHeadingFlagComparesHeadingAndForecastTotalsOnly) {
    // The tuples hold heading, procedure, forecast flag and amount. The expected flag is "N" only
    // when both sides are on the nomenclature and have the same total for every pair of heading
    // and forecast flag. In the first case 300 + 300 under heading 1, flag "O", equals the single
    // 600, so it is "N"; moving 100 to heading 2 breaks the equality and gives "O". An assignment
    // off the nomenclature gives "O" even when both sides are empty.
    struct Cas {
        const char* nom;
        std::vector<std::tuple<long long, long long, const char*, const char*>> origine, nouvelle;
        bool origineSurMarche, nouvelleSurMarche;
        const char* attendu;
    } cas[] = {
        {"two procedures of one heading become one line", {{1, 1, "O", "300"}, {1, 2, "O", "300"}}, {{1, 1, "O", "600"}}, true, true, "N"},
        {"a change of procedure alone", {{1, 1, "O", "600"}}, {{1, 2, "O", "600"}}, true, true, "N"},
        {"a change of forecast flag", {{1, 1, "O", "600"}}, {{1, 1, "N", "600"}}, true, true, "O"},
        {"a change of heading", {{1, 1, "O", "600"}}, {{2, 1, "O", "600"}}, true, true, "O"},
        {"the same heading with other totals", {{1, 1, "O", "600"}}, {{1, 1, "O", "500"}, {2, 1, "O", "100"}}, true, true, "O"},
        {"off the nomenclature on both sides", {}, {}, false, false, "O"},
        {"onto the nomenclature", {}, {{1, 1, "O", "600"}}, false, true, "O"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        SemerReaffectations(base());
        // Liquidation 11's first assignment holds the origin lines of the case.
        base().Execute("DELETE FROM LIQUIDATION_SUR_MARCHE WHERE LIQUIDATION_AFFECTATION_ID = 57011");
        // The market flag has to agree with the origin lines written below, since creer() reads it
        // back and passes it on with them.
        db::Run(base(), QStringLiteral("UPDATE LIQUIDATIONS_AFFECTATIONS SET MARCHE = :M WHERE LIQUIDATION_AFFECTATION_ID = 57011"),
                {{"M", c.origineSurMarche ? QStringLiteral("O") : QStringLiteral("N")}});
        for (const auto& [rubrique, procedure, epcp, m] : c.origine) {
            TAffectationMarche seule;
            Ligne(seule, rubrique, procedure, epcp, m);
            long long entree = dm->Affectation().GetNomenclature(rubrique, procedure);
            // A pair without an entry is reported as -1. The entry is then created, because the
            // stored line refers to it by id.
            if (entree == -1) entree = dm->Affectation().InsertNomenclature(rubrique, procedure);
            db::Run(base(),
                    QStringLiteral("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, "
                                   "EPCP, MONTANT) VALUES (57011, :N, :E, :M)"),
                    {{"N", entree}, {"E", QString::fromLatin1(epcp)}, {"M", montant(m)}});
        }
        TAffectationMarche nouvelle;
        for (const auto& [rubrique, procedure, epcp, m] : c.nouvelle) Ligne(nouvelle, rubrique, procedure, epcp, m);
        ASSERT_TRUE(creer(kLiq11, nouvelle, c.nouvelleSurMarche));
        // The flag is kept on the reaffectation itself, so the row is found through the id of the
        // last one created.
        EXPECT_EQ(texte(QStringLiteral("SELECT MAJ_RUBRIQUE FROM REAFFECTATIONS WHERE REAFFECTATION_ID = ") +
                        QString::number(dm->DerniereReaffectation())),
                  QString::fromLatin1(c.attendu));
    }
}

TEST_F(Reaffectations, ASecondReaffectationStartsFromTheOneValidated) {
    TAffectationMarche premiere;
    Ligne(premiere, 2, 1, "N", "600");
    ASSERT_TRUE(creer(kLiq11, premiere, true));
    const long long r1 = dm->DerniereReaffectation();
    // Stands in for a printed validation by giving the row a number and a date directly; what
    // matters here is only that the reaffectation is no longer pending.
    base().Execute(QStringLiteral("UPDATE REAFFECTATIONS SET NUMERO = 1, DATE_VALIDATION = NOW() WHERE REAFFECTATION_ID = ") +
                   QString::number(r1));
    TAffectationMarche origine;
    const TInfosMarche o = dm->LireInfosMarche(kLiq11, origine, true);
    // The assignment in force is now the one received from the first reaffectation, no longer the
    // fixture's assignment 57011.
    EXPECT_EQ(o.affectationId, entier(QStringLiteral("SELECT LIQUIDATION_AFFECTATION_ID FROM LIQUIDATIONS_AFFECTATIONS "
                                                     "WHERE RECOIT_DE_REAFFECTATION_ID = ") + QString::number(r1)));
    ASSERT_EQ(origine.Count(), 1);
    // Heading 2 comes from the first reaffectation; the fixture's own line is on heading 1.
    EXPECT_EQ(origine.GetLigne(0).RubriqueMarcheId(), 2);
    EXPECT_FALSE(dm->EstEnAttente(r1));
    TAffectationMarche seconde;
    Ligne(seconde, 1, 1, "O", "600");
    // A liquidation may be moved again once its earlier reaffectation is validated. This second
    // move brings the line back to FOUR1 x MAPA, the place it had at the start.
    ASSERT_TRUE(creer(kLiq11, seconde, true));
    EXPECT_TRUE(dm->EstEnAttente(dm->DerniereReaffectation()));
}

TEST_F(Reaffectations, ChangesMadeMeanwhileByAnotherUserAreRefusedWholeAndReported) {
    // Another user creates a reaffectation of 11 after this one read its origin.
    TAffectationMarche origine;
    // This reading is kept while creer() makes its own, so o and origine describe the origin as it
    // was before the other reaffectation was linked to it.
    const TInfosMarche o = dm->LireInfosMarche(kLiq11, origine, true);
    TAffectationMarche autre;
    Ligne(autre, 2, 1, "N", "600");
    ASSERT_TRUE(creer(kLiq11, autre, true));
    // Taken after the other user's creation, because it is that user's work which has to survive
    // each refusal below.
    const QString avant = EtatCompteurs(base());
    TAffectationMarche nouvelle;
    Ligne(nouvelle, 2, 2, "O", "600");
    // The id and the lines are still those of a real assignment, but it has since been given to
    // another reaffectation. The refusal must leave no part behind: no row, no line and no entry
    // with a total.
    EXPECT_FALSE(dm->AjoutReaffect(kLiq11, o.affectationId, origine, nouvelle, o.surMarche, true));
    EXPECT_EQ(EtatCompteurs(base()), avant);
    // The helper's successful creation reported nothing, so the single message is that of the
    // refusal.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Last().text, QStringLiteral("Erreur à la creation d'une réaffectation : consultez le Log pour avoir "
                                                   "plus de détails sur le problème rencontré."));

    // Lines shown that are no longer the stored ones: the modification is refused, nothing moves.
    TAffectationMarche enregistree, modifiee;
    const TInfosMarche p = dm->LireInfosMarche(kLiq11, enregistree, false);
    // One unit less than the stored 600 is enough for the lines shown to differ from those in the
    // database.
    enregistree.GetLigne(0).SetMontant(montant("599"));
    Ligne(modifiee, 1, 2, "N", "600");
    EXPECT_FALSE(dm->ModifReaffect(p.affectationId, modifiee, enregistree, true));
    EXPECT_EQ(EtatCompteurs(base()), avant);

    // Validated meanwhile: neither modified nor deleted.
    enregistree.GetLigne(0).SetMontant(montant("600"));
    // The shown amount is back to 600, so the lines match again and the validation is the only
    // reason left to refuse. The only row in the table is the pending reaffectation made above.
    base().Execute("UPDATE REAFFECTATIONS SET NUMERO = 4, DATE_VALIDATION = NOW()");
    EXPECT_FALSE(dm->ModifReaffect(p.affectationId, modifiee, enregistree, true));
    EXPECT_FALSE(supprimer(kLiq11));
    EXPECT_EQ(EtatCompteurs(base()), avant);
    // The last message is the deletion's, which has its own wording.
    EXPECT_EQ(messages.Last().text, QStringLiteral("Erreur lors de la suppression d'une réaffectation : consultez le Log "
                                                   "pour avoir plus de détails sur le problème rencontré."));
}

TEST_F(Reaffectations, TheListAndThePrintedListBindTheirSelection) {
    TAffectationMarche a, b;
    Ligne(a, 2, 1, "N", "600");
    Ligne(b, 1, 1, "O", "300");
    ASSERT_TRUE(creer(kLiq11, a, true));
    ASSERT_TRUE(creer(kLiq13, b, true));
    // Selection 0 takes everything and ignores its value, 1 filters on the service and 2 on the
    // account. The same "-1" therefore lists both liquidations under selection 0 and none under
    // selection 2.
    struct Cas {
        int selection;
        QString valeur;
        int tri;
        QStringList liquidations;
    } cas[] = {
        {0, QStringLiteral("-1"), 0, {QStringLiteral("11"), QStringLiteral("13")}},
        {0, QStringLiteral("-1"), 1, {QStringLiteral("11"), QStringLiteral("13")}},
        {1, QStringLiteral("57002"), 0, {QStringLiteral("13")}},
        {2, QStringLiteral("57001"), 0, {QStringLiteral("11")}},
        {2, QStringLiteral("-1"), 0, {}},
        // A value that is no number filters on none, and never reaches the statement's text.
        {1, QStringLiteral("1 OR 1=1"), 0, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.valeur.toStdString());
        dm->ConstruireRequeteGrille(c.selection, c.valeur, c.tri);
        // The value must be bound and not written into the statement. The exception for "-1" is
        // there because that text may be part of the statement for other reasons.
        EXPECT_FALSE(dm->tqGrilleVisu.SQL().contains(c.valeur) && c.valeur != QLatin1String("-1"));
        dm->tqGrilleVisu.Open();
        QStringList vues;
        for (dm->tqGrilleVisu.First(); !dm->tqGrilleVisu.Eof(); dm->tqGrilleVisu.Next())
            vues << dm->tqGrilleVisu.FieldByName(QStringLiteral("NLIQ")).AsString();
        EXPECT_EQ(vues, c.liquidations);
        // The filter of the printed list is built from the same three arguments and held to the
        // same rule; the establishment code must not stand in its text either.
        const TFiltreEdition f = dm->ConstruireFiltreEdition(c.selection, c.valeur, c.tri);
        EXPECT_FALSE(f.filtre.contains(QStringLiteral("0750001A")));
        EXPECT_FALSE(f.filtre.contains(c.valeur) && c.valeur != QLatin1String("-1"));
    }
    // The grid is opened once more without a selection because the last case left it empty, and
    // both liquidations are needed to try the positioning.
    dm->ConstruireRequeteGrille(0, QStringLiteral("-1"), 0);
    dm->tqGrilleVisu.Open();
    dm->Positionner(kLiq13);
    EXPECT_EQ(dm->GetIdCourant(), kLiq13);
    // An id that is not in the grid moves to the first row, liquidation 11, and does not stay on
    // 13.
    dm->Positionner(999999);
    EXPECT_EQ(dm->GetIdCourant(), kLiq11);
    EXPECT_EQ(dm->tqGrilleVisu.FieldByName(QStringLiteral("IMPUTATION")).AsString(), QStringLiteral("ADMIN - 6068"));
    EXPECT_EQ(textes(dm->RemplirValeursSelection(1)),
              (QStringList{QStringLiteral("ADMIN - Administration"), QStringLiteral("ENSEI - Enseignement")}));
    // The fixture has three accounts, but only 6068 and 6063 carry the pending reaffectations.
    // Account 6251 has no liquidation and is not offered.
    EXPECT_EQ(textes(dm->RemplirValeursSelection(2)).size(), 2);
}
