// The mandating run on seeded liquidations: slip and mandate numbering, one mandate per service and
// account in the budget's order, the snapshot kept on each liquidation, every counter moved, the
// small-expense grouping, the procurement counters, and two users preparing at once.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/printers.h"
#include "mandating_fixture.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/expenses/tests/lock_wait.h"

using namespace qor::pilvo::mandating;

using namespace qor;
using namespace qor::pilvo;
using namespace mandating_test;

namespace {

const QDate kDebut(2024, 1, 1);
const QDate kFin(2024, 3, 15);

class Mandatement : public ::testing::Test {
  protected:
    void SetUp() override { Preparer(false); }
    void Preparer(bool epcp) {
        dm.reset();
        state.reset();
        CreerBudget(epcp);
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmMandatement>(*state->dm, state->Context());
    }
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // The mandates of a slip as "number service/account amount pieces", in number order, each with
    // the pairs of the lines it holds.
    static QStringList Mandats(std::int64_t bordereau) {
        auto q = db::OpenStatement(
            Base(),
            QStringLiteral("SELECT DISTINCT M.NUMERO, SR.CODE, CR.NUMERO AS COMPTE, M.MONTANT, M.NB_PIECES FROM MANDATS M "
                           "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.MANDAT_ID = M.MANDAT_ID "
                           "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                           "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                           "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                           "WHERE M.BORDEREAU_ID = :B ORDER BY M.NUMERO"),
            {{"B", bordereau}});
        QStringList l;
        for (q->First(); !q->Eof(); q->Next())
            l << QStringLiteral("%1 %2/%3 %4 %5")
                     .arg(q->FieldByName("NUMERO").AsString(), q->FieldByName("CODE").AsString(),
                          q->FieldByName("COMPTE").AsString(), q->FieldByName("MONTANT").AsCurrency().toString(2),
                          q->FieldByName("NB_PIECES").AsString());
        return l;
    }
    static Currency Compteur(const char* colonne, int imputation) {
        return Monnaie(QStringLiteral("SELECT %1 FROM IMPUTATIONS WHERE IMPUTATION_ID = :I").arg(QLatin1String(colonne)),
                       {{"I", imputation}});
    }
    static Currency LiquideEnCours(int fournisseur) {
        return Monnaie(QStringLiteral("SELECT LIQUIDE_EN_COURS FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID = :F"),
                       {{"F", fournisseur}});
    }
    void LiquidationsDeBase() {
        Ajouter({.id = 5401, .numero = 1, .pieces = 2, .lignes = {{1, "100"}, {3, "20"}}});
        Ajouter({.id = 5402, .numero = 2, .pieces = 1, .lignes = {{2, "50"}}});
        Ajouter({.id = 5403, .numero = 3, .fournisseur = 3, .tiers = 7, .pieces = 1, .lignes = {{4, "30"}}});
        Ajouter({.id = 5404, .numero = 4, .pieces = 3, .lignes = {{5, "40"}}});
        // Left waiting: bank data flagged incorrect, and entered after the range.
        Ajouter({.id = 5405, .numero = 5, .fournisseur = 2, .lignes = {{1, "10"}}});
        Ajouter({.id = 5406, .numero = 6, .date = QDate(2024, 3, 20), .lignes = {{1, "5"}}});
    }

    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmMandatement> dm;
};

}  // namespace

TEST_F(Mandatement, FirstRunMakesSlipOneWithOneMandatePerServiceAndAccountInTheBudgetsOrder) {
    LiquidationsDeBase();
    const TResultatMandatement r = dm->Mandater(kDebut, kFin);
    ASSERT_EQ(r.issue, TIssueMandatement::Cree) << r.message.toStdString();
    EXPECT_EQ(r.numeroBordereau, 1);
    EXPECT_EQ(r.nbMandats, 4);
    EXPECT_TRUE(r.liquidationsIncorrectes);  // MARTIN's liquidation stays waiting
    // Services by type then order (AP and VS before SRH), accounts by number inside a service; the
    // two budget lines of AP/6068 make one mandate.
    EXPECT_EQ(Mandats(r.bordereauId),
              (QStringList{"1 AP/6064 50.00 1", "2 AP/6068 120.00 2", "3 VS/6068 30.00 1", "4 SRH/6011 40.00 3"}));

    auto b = db::OpenStatement(Base(), QStringLiteral("SELECT * FROM BORDEREAUX WHERE BORDEREAU_ID = :B"), {{"B", r.bordereauId}});
    EXPECT_EQ(b->FieldByName("ORIGINE").AsString(), QStringLiteral("MD"));
    EXPECT_EQ(b->FieldByName("DATE_MANDATEMENT").AsDate(), QDate(2024, 3, 15));
    EXPECT_TRUE(b->FieldByName("DATE_EDITION").IsNull());
    EXPECT_TRUE(b->FieldByName("TOTAL_ANTERIEURS").IsNull());
    EXPECT_TRUE(b->FieldByName("TOTAL_NB_PIECES_ANTERIEURS").IsNull());
    EXPECT_TRUE(b->FieldByName("TOTAL_REJETS").IsNull());
    EXPECT_EQ(b->FieldByName("TOTAL_NB_PIECES_REJETS").AsInteger(), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MANDATS WHERE EDITE <> 'N'"), 0);

    // Left waiting.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE MANDAT_ID IS NULL"), 2);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE MANDAT_ID IS NULL AND LIQUIDATION_ID IN (5405, 5406)"), 2);

    // Snapshot: the supplier's data, or the payee's with its name.
    auto l = db::OpenStatement(Base(), QStringLiteral("SELECT * FROM LIQUIDATIONS WHERE LIQUIDATION_ID IN (5401, 5403) "
                                                      "ORDER BY LIQUIDATION_ID"));
    EXPECT_EQ(l->FieldByName("RAISON_FOURNISSEUR_MANDAT").AsString(), QStringLiteral("DUPONT"));
    EXPECT_TRUE(l->FieldByName("RAISON_TIERS_MANDAT").IsNull());
    EXPECT_EQ(l->FieldByName("IBAN_MANDAT").AsString(), QStringLiteral("FR7630001007941234567890185"));
    EXPECT_EQ(l->FieldByName("RIB_MANDAT").AsString(), QString());  // missing: the empty text
    EXPECT_FALSE(l->FieldByName("RIB_MANDAT").IsNull());
    EXPECT_EQ(l->FieldByName("TOTAL_FOURNISSEUR").AsCurrency(), M("5000"));
    EXPECT_EQ(l->FieldByName("NB_PIECES_MODIFIE").AsInteger(), 2);
    l->Next();
    EXPECT_EQ(l->FieldByName("RAISON_FOURNISSEUR_MANDAT").AsString(), QStringLiteral("DURAND"));
    EXPECT_EQ(l->FieldByName("RAISON_TIERS_MANDAT").AsString(), QStringLiteral("TIERS SA"));
    EXPECT_EQ(l->FieldByName("IBAN_MANDAT").AsString(), QStringLiteral("FR7630066100410001057380116"));
    EXPECT_EQ(l->FieldByName("DOMICILIATION_MANDAT").AsString(), QStringLiteral("CIC NANTES"));

    // Counters: each line from liquidated to charged; the suppliers' liquidated amount lowered.
    const struct {
        int imputation;
        const char* liquide;
        const char* charge;
    } lignes[] = {{1, "900", "100"}, {2, "950", "50"}, {3, "980", "20"}, {4, "970", "30"}, {5, "960", "40"}};
    for (const auto& c : lignes) {
        SCOPED_TRACE(c.imputation);
        EXPECT_EQ(Compteur("LIQUIDATIONS_EN_COURS", c.imputation), M(c.liquide));
        EXPECT_EQ(Compteur("CHARGES_BRUTES", c.imputation), M(c.charge));
    }
    EXPECT_EQ(Compteur("LIQUIDATIONS_EN_COURS_EXTOURNE", 5), M("500"));
    EXPECT_EQ(LiquideEnCours(1), M("790"));
    EXPECT_EQ(LiquideEnCours(2), M("1000"));
    EXPECT_EQ(LiquideEnCours(3), M("970"));
    EXPECT_EQ(Texte("SELECT DATE_MANDAT FROM FOURNISSEURS WHERE FOURNISSEUR_ID = 1"), QStringLiteral("2024-03-15"));
    EXPECT_EQ(Texte("SELECT DATE_MANDAT FROM FOURNISSEURS WHERE FOURNISSEUR_ID = 2"), QString());
}

TEST_F(Mandatement, NextSlipContinuesTheMandateNumbersAndCarriesTheEarlierTotals) {
    LiquidationsDeBase();
    const TResultatMandatement premier = dm->Mandater(kDebut, kFin);
    ASSERT_EQ(premier.issue, TIssueMandatement::Cree);
    // The first slip's liquidation 5402 was rejected on a rejection slip.
    Base().Execute("INSERT INTO REJETS (REJET_ID, BORDEREAU_ID) VALUES (54001, 99)");
    Base().Execute("UPDATE LIQUIDATIONS SET REJET_ID = 54001 WHERE LIQUIDATION_ID = 5402");
    Ajouter({.id = 5407, .numero = 7, .pieces = 2, .lignes = {{2, "25"}}});
    dm->MarquerBordereauEdite(premier.bordereauId);

    const TResultatMandatement second = dm->Mandater(kDebut, kFin);
    ASSERT_EQ(second.issue, TIssueMandatement::Cree);
    EXPECT_EQ(second.numeroBordereau, 2);
    EXPECT_EQ(Mandats(second.bordereauId), (QStringList{"5 AP/6064 25.00 2"}));
    auto b = db::OpenStatement(Base(), QStringLiteral("SELECT * FROM BORDEREAUX WHERE BORDEREAU_ID = :B"), {{"B", second.bordereauId}});
    EXPECT_EQ(b->FieldByName("TOTAL_ANTERIEURS").AsCurrency(), M("240"));
    EXPECT_EQ(b->FieldByName("TOTAL_NB_PIECES_ANTERIEURS").AsInteger(), 7);
    EXPECT_EQ(b->FieldByName("TOTAL_REJETS").AsCurrency(), M("50"));
    EXPECT_EQ(b->FieldByName("TOTAL_NB_PIECES_REJETS").AsInteger(), 0);
}

TEST_F(Mandatement, NothingInRangeLeavesNoSlip) {
    // Only liquidations the run may not take: bank data flagged incorrect, entered after the range.
    Ajouter({.id = 5405, .numero = 5, .fournisseur = 2, .lignes = {{1, "10"}}});
    Ajouter({.id = 5406, .numero = 6, .date = QDate(2024, 3, 20), .lignes = {{1, "5"}}});
    const TResultatMandatement r = dm->Mandater(kDebut, kFin);
    EXPECT_EQ(r.issue, TIssueMandatement::Aucune);
    EXPECT_EQ(r.message, QStringLiteral("Il n'y a aucune liquidation en attente d'édition."));
    EXPECT_EQ(r.bordereauId, -1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MANDATS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE MANDAT_ID IS NOT NULL"), 0);
    EXPECT_EQ(Compteur("LIQUIDATIONS_EN_COURS", 1), M("1000"));
}

TEST_F(Mandatement, ReversalLinesMoveTheReversalCountersAndTheSupplierOnlyForTheirOrdinaryPart) {
    Base().Execute("INSERT INTO MANDATS_EXTOURNES (MANDAT_EXTOURNE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES (900, '0750001A', 12, 300)");
    // Within the reversal mandate, and beyond it (DEPASSEMENT "O": an ordinary line of the year).
    Ajouter({.id = 5408, .numero = 8, .origine = "X", .pieces = 2, .lignes = {{5, "40", 900, "N"}, {5, "15", 900, "O"}}});
    // A reversal liquidation with one line on the reversal mandate and one without: its pieces
    // counted once.
    Ajouter({.id = 5409, .numero = 9, .origine = "X", .pieces = 2, .lignes = {{5, "10", 900, "N"}, {5, "20"}}});
    const TResultatMandatement r = dm->Mandater(kDebut, kFin);
    ASSERT_EQ(r.issue, TIssueMandatement::Cree);
    EXPECT_EQ(Mandats(r.bordereauId), (QStringList{"1 SRH/6011 85.00 4"}));
    EXPECT_EQ(Compteur("LIQUIDATIONS_EN_COURS_EXTOURNE", 5), M("450"));
    EXPECT_EQ(Compteur("CHARGES_BRUTES_EXTOURNE", 5), M("50"));
    EXPECT_EQ(Compteur("LIQUIDATIONS_EN_COURS", 5), M("965"));
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 5), M("35"));
    // The ordinary lines lower the supplier's liquidated amount, as they raised it: the line without
    // reversal mandate and the part beyond it (20 + 15); the line within it never counted there.
    EXPECT_EQ(LiquideEnCours(1), M("965"));
}

// The books after a run. The fixture's counters stand for documents it does not hold: here they start
// from what its rows count (nothing) and the liquidations are counted by the server as a user's are.
static void CompteursDesLignes() {
    Base().Execute("UPDATE IMPUTATIONS SET LIQUIDATIONS_EN_COURS = 0, LIQUIDATIONS_EN_COURS_EXTOURNE = 0");
    Base().Execute("UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET LIQUIDE_EN_COURS = 0, LIQUIDE_EXERCICE = 0");
    Base().Execute("UPDATE NOMENCLATURES_MARCHES SET ENGAGE_EPCP = 0, ENGAGE_NON_PREVU = 0, LIQUIDE_EPCP = 0, "
                   "LIQUIDE_NON_PREVU = 0, MANDATE_EPCP = 0, MANDATE_NON_PREVU = 0, REAFFECTE_EPCP = 0, REAFFECTE_NON_PREVU = 0");
}

TEST_F(Mandatement, TwoRunsLeaveTheBooksAgreeing) {
    CompteursDesLignes();
    Base().Execute("INSERT INTO MANDATS_EXTOURNES (MANDAT_EXTOURNE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES (900, '0750001A', 12, 300)");
    Ajouter({.id = 5401, .numero = 1, .pieces = 2, .lignes = {{1, "100"}, {3, "20"}}}, true);
    Ajouter({.id = 5402, .numero = 2, .pieces = 1, .lignes = {{2, "50"}}}, true);
    Ajouter({.id = 5403, .numero = 3, .fournisseur = 3, .tiers = 7, .pieces = 1, .lignes = {{4, "30"}}}, true);
    Ajouter({.id = 5408, .numero = 8, .origine = "X", .pieces = 2, .lignes = {{5, "40", 900, "N"}}}, true);
    Ajouter({.id = 5405, .numero = 5, .fournisseur = 2, .lignes = {{1, "10"}}}, true);
    qor::testing::ExpectBooksBalanced(Base());
    const TResultatMandatement premier = dm->Mandater(kDebut, kFin);
    ASSERT_EQ(premier.issue, TIssueMandatement::Cree);
    dm->MarquerBordereauEdite(premier.bordereauId);
    Ajouter({.id = 5407, .numero = 7, .pieces = 2, .lignes = {{2, "25"}}}, true);
    ASSERT_EQ(dm->Mandater(kDebut, kFin).issue, TIssueMandatement::Cree);
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 2), M("75"));
    qor::testing::ExpectBooksBalanced(Base());
}

// A liquidation whose lines fall on two service-account pairs, and a line beyond its reversal mandate
// (DEPASSEMENT "O", which the liquidation triggers count for the supplier): every mandate holds its
// own pair's lines, and the supplier's waiting amount gives back what it counted.
TEST_F(Mandatement, TwoPairsAndALineBeyondItsReversalLeaveTheBooksAgreeing) {
    CompteursDesLignes();
    Base().Execute("INSERT INTO MANDATS_EXTOURNES (MANDAT_EXTOURNE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES (900, '0750001A', 12, 300)");
    Ajouter({.id = 5416, .numero = 16, .lignes = {{2, "60"}, {4, "40"}}}, true);
    Ajouter({.id = 5408, .numero = 8, .origine = "X", .pieces = 2, .lignes = {{5, "40", 900, "N"}, {5, "15", 900, "O"}}}, true);
    ASSERT_EQ(dm->Mandater(kDebut, kFin).issue, TIssueMandatement::Cree);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Mandatement, SmallExpensesOfOneReferenceSendTheirDocumentsWithTheFirst) {
    Ajouter({.id = 5410, .numero = 10, .origine = "M", .pieces = 2, .reference = "DAO-12", .lignes = {{2, "10"}}});
    Ajouter({.id = 5411, .numero = 11, .origine = "M", .pieces = 1, .reference = "DAO-12", .lignes = {{2, "11"}}});
    Ajouter({.id = 5412, .numero = 12, .origine = "M", .pieces = 1, .reference = "DAO-12", .lignes = {{1, "12"}}});
    const TResultatMandatement r = dm->Mandater(kDebut, kFin);
    ASSERT_EQ(r.issue, TIssueMandatement::Cree);
    EXPECT_EQ(Mandats(r.bordereauId), (QStringList{"1 AP/6064 21.00 2", "2 AP/6068 12.00 0"}));
    auto l = db::OpenStatement(Base(), QStringLiteral("SELECT COMMENTAIRE, NB_PIECES, NB_PIECES_MODIFIE FROM LIQUIDATIONS "
                                                      "ORDER BY LIQUIDATION_ID"));
    EXPECT_EQ(l->FieldByName("COMMENTAIRE").AsString(), QString());
    EXPECT_EQ(l->FieldByName("NB_PIECES_MODIFIE").AsInteger(), 2);
    for (int i = 0; i < 2; ++i) {
        l->Next();
        EXPECT_EQ(l->FieldByName("COMMENTAIRE").AsString(), QStringLiteral("Cf original joint BORD 1 mandat 1"));
        EXPECT_EQ(l->FieldByName("NB_PIECES").AsInteger(), 0);
        EXPECT_EQ(l->FieldByName("NB_PIECES_MODIFIE").AsInteger(), 0);
    }
}

TEST_F(Mandatement, TheFirstSmallExpenseLeadsAGroupEvenWithoutReference) {
    // Empty references come first in the walk: the first one keeps its pieces and the others point
    // to its slip and mandate (never to an empty number).
    Ajouter({.id = 5413, .numero = 13, .origine = "M", .pieces = 3, .reference = "", .lignes = {{2, "10"}}});
    Ajouter({.id = 5414, .numero = 14, .origine = "M", .pieces = 1, .reference = "", .lignes = {{4, "10"}}});
    Ajouter({.id = 5415, .numero = 15, .origine = "M", .pieces = 1, .reference = "B", .lignes = {{4, "10"}}});
    const TResultatMandatement r = dm->Mandater(kDebut, kFin);
    ASSERT_EQ(r.issue, TIssueMandatement::Cree);
    EXPECT_EQ(Mandats(r.bordereauId), (QStringList{"1 AP/6064 10.00 3", "2 VS/6068 20.00 1"}));
    EXPECT_EQ(Texte("SELECT COALESCE(COMMENTAIRE, '') FROM LIQUIDATIONS WHERE LIQUIDATION_ID = 5413"), QString());
    EXPECT_EQ(Texte("SELECT COMMENTAIRE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = 5414"),
              QStringLiteral("Cf original joint BORD 1 mandat 1"));
    EXPECT_EQ(Texte("SELECT COALESCE(COMMENTAIRE, '') FROM LIQUIDATIONS WHERE LIQUIDATION_ID = 5415"), QString());
}

TEST_F(Mandatement, ALiquidationOnTwoServicesMovesItsProcurementCountersOnce) {
    Preparer(true);
    qor::testing::SemerMarche(Base());
    Base().Execute("UPDATE NOMENCLATURES_MARCHES SET LIQUIDE_EPCP = 100, LIQUIDE_NON_PREVU = 8 WHERE NOMENCLATURE_MARCHE_ID = 1");
    Ajouter({.id = 5416, .numero = 16, .lignes = {{2, "60"}, {4, "40"}}, .marche = "O"});
    Base().Execute("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
                   "VALUES (5416, 1, 'O', 100)");
    // A liquidation outside the market moves nothing there.
    Ajouter({.id = 5417, .numero = 17, .lignes = {{1, "8"}}, .marche = "N"});
    const TResultatMandatement r = dm->Mandater(kDebut, kFin);
    ASSERT_EQ(r.issue, TIssueMandatement::Cree) << r.message.toStdString();
    // Each pair's lines on their own mandate; the liquidation's pieces on the first.
    EXPECT_EQ(Mandats(r.bordereauId), (QStringList{"1 AP/6064 60.00 1", "2 AP/6068 8.00 1", "3 VS/6068 40.00 0"}));
    EXPECT_EQ(Entier("SELECT M.NUMERO FROM LIQUIDATIONS L JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
                     "WHERE L.LIQUIDATION_ID = 5416"),
              1);
    auto n = db::OpenStatement(Base(), QStringLiteral("SELECT * FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = 1"));
    EXPECT_EQ(n->FieldByName("MANDATE_EPCP").AsCurrency(), M("100"));
    EXPECT_EQ(n->FieldByName("LIQUIDE_EPCP").AsCurrency(), M("0"));
    EXPECT_EQ(n->FieldByName("MANDATE_NON_PREVU").AsCurrency(), M("0"));
    EXPECT_EQ(n->FieldByName("LIQUIDE_NON_PREVU").AsCurrency(), M("8"));
    // Its supplier amount moves by the whole liquidation, once per pair's share.
    EXPECT_EQ(LiquideEnCours(1), M("892"));
}

TEST_F(Mandatement, ChecksBeforeARun) {
    QDate premiere;
    // Nothing yet: no slip, nothing waiting.
    EXPECT_TRUE(dm->PrecedentBordereauEstEdite());
    EXPECT_FALSE(dm->DatePremiereLiquidationEnAttente(premiere));
    EXPECT_EQ(premiere, QDate(2024, 1, 1));
    dm->ConstruireArbreBordereaux();
    EXPECT_TRUE(dm->DateTravailValide());
    EXPECT_EQ(dm->VerifierAvantMandatement(), std::optional<QString>(TexteAucuneLiquidation()));

    Ajouter({.id = 5420, .numero = 20, .date = QDate(2024, 2, 3), .lignes = {{1, "1"}}});
    EXPECT_TRUE(dm->DatePremiereLiquidationEnAttente(premiere));
    EXPECT_EQ(premiere, QDate(2024, 2, 3));
    EXPECT_EQ(dm->VerifierAvantMandatement(), std::nullopt);

    // A DAO liquidation of a dematerialising supplier with an empty invoice number blocks; a null one does not.
    Ajouter({.id = 5421, .numero = 21, .fournisseur = 4, .origine = "D", .lignes = {{1, "1"}}});
    EXPECT_FALSE(dm->ExisteLiquidationSansFacture());
    Base().Execute("UPDATE LIQUIDATIONS SET NO_FACTURE = '' WHERE LIQUIDATION_ID = 5421");
    EXPECT_TRUE(dm->ExisteLiquidationSansFacture());
    Base().Execute("UPDATE LIQUIDATIONS SET NO_FACTURE = 'F1' WHERE LIQUIDATION_ID = 5421");

    // A confirmed small-expense DAO not yet on a slip blocks.
    Base().Execute("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME) VALUES (54001, '0750001A', 'O')");
    Base().Execute("INSERT INTO DAO (DAO_ID, RECEPTION_ID, TYPE) VALUES (54001, 54001, 'm')");
    EXPECT_EQ(dm->VerifierAvantMandatement(),
              std::optional<QString>(QStringLiteral(
                  "Vous devez éditer le bordereau des menues dépenses avant de lancer un nouveau mandatement.")));
    Base().Execute("UPDATE DAO SET BORDEREAU_ID = 1");

    // The last slip not printed stops the run first; a working date before the last run too.
    const TResultatMandatement r = dm->Mandater(kDebut, kFin);
    ASSERT_EQ(r.issue, TIssueMandatement::Cree);
    EXPECT_FALSE(dm->PrecedentBordereauEstEdite());
    EXPECT_EQ(dm->VerifierAvantMandatement(),
              std::optional<QString>(QStringLiteral(
                  "Vous devez éditer le précédent bordereau avant de lancer un nouveau mandatement.")));
    Base().Execute("UPDATE BORDEREAUX SET DATE_EDITION = '2024-03-15', DATE_MANDATEMENT = '2024-03-20'");
    Ajouter({.id = 5422, .numero = 22, .lignes = {{1, "1"}}});
    dm->ConstruireArbreBordereaux();
    EXPECT_FALSE(dm->DateTravailValide());
    EXPECT_EQ(dm->VerifierAvantMandatement(),
              std::optional<QString>(QStringLiteral(
                  "La date de travail ne doit pas être antérieure à la date du dernier mandatement.")));
}

TEST_F(Mandatement, TheBlockingChecksAreMadeAgainInsideTheRun) {
    // A first slip, printed, of the working date.
    Ajouter({.id = 5420, .numero = 20, .lignes = {{1, "1"}}});
    ASSERT_EQ(dm->Mandater(kDebut, kFin).issue, TIssueMandatement::Cree);
    Base().Execute("UPDATE BORDEREAUX SET DATE_EDITION = '2024-03-15'");
    Ajouter({.id = 5421, .numero = 21, .fournisseur = 4, .origine = "D", .lignes = {{1, "2"}}, .noFacture = "F1"});
    Base().Execute("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME) VALUES (54001, '0750001A', 'N')");
    Base().Execute("INSERT INTO DAO (DAO_ID, RECEPTION_ID, TYPE) VALUES (54001, 54001, 'M')");
    // What another workstation commits while the dates dialog is open, and how it is undone.
    const struct {
        const char* quoi;
        const char* fait;
        const char* defait;
        const char* message;
    } cas[] = {
        {"petty expenses confirmed", "UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE RECEPTION_ID = 54001",
         "UPDATE RECEPTIONS SET CONFIRME = 'N' WHERE RECEPTION_ID = 54001",
         "Vous devez éditer le bordereau des menues dépenses avant de lancer un nouveau mandatement."},
        {"invoice number emptied", "UPDATE LIQUIDATIONS SET NO_FACTURE = '' WHERE LIQUIDATION_ID = 5421",
         "UPDATE LIQUIDATIONS SET NO_FACTURE = 'F1' WHERE LIQUIDATION_ID = 5421",
         "Vous avez des incohérences entre le fait que le fournisseur dématérialise et la saisie du N° de facture en "
         "liquidation issue de DAO. Vous devez les corriger."},
        {"a later slip", "UPDATE BORDEREAUX SET DATE_MANDATEMENT = '2024-03-20'",
         "UPDATE BORDEREAUX SET DATE_MANDATEMENT = '2024-03-15'",
         "La date de travail ne doit pas être antérieure à la date du dernier mandatement."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        dm->ConstruireArbreBordereaux();
        ASSERT_EQ(dm->VerifierAvantMandatement(), std::nullopt);
        Base().Execute(QString::fromUtf8(c.fait));
        const TResultatMandatement r = dm->Mandater(kDebut, kFin);
        EXPECT_EQ(r.issue, TIssueMandatement::Refuse);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_FALSE(state->dm->InTransaction());
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 1);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE LIQUIDATION_ID = 5421 AND MANDAT_ID IS NULL"), 1);
        Base().Execute(QString::fromUtf8(c.defait));
    }
    // With nothing in the way the run goes through.
    dm->ConstruireArbreBordereaux();
    EXPECT_EQ(dm->Mandater(kDebut, kFin).issue, TIssueMandatement::Cree);
}

TEST_F(Mandatement, TreeShowsTheWaitingNodeThenSlipsAndMandatesFromTheHighest) {
    TNoeudArbre vide = dm->ConstruireArbreBordereaux();
    EXPECT_EQ(vide.libelle, QStringLiteral("Bordereaux des mandats"));
    ASSERT_EQ(vide.enfants.size(), 1u);
    EXPECT_EQ(vide.enfants[0].libelle, QStringLiteral("En attente de mandatement"));
    EXPECT_EQ(vide.enfants[0].noeud.Identifiant, -1);

    LiquidationsDeBase();
    const TResultatMandatement r = dm->Mandater(kDebut, kFin);
    ASSERT_EQ(r.issue, TIssueMandatement::Cree);
    dm->MarquerMandatsEdites(r.bordereauId);
    const TNoeudArbre arbre = dm->ConstruireArbreBordereaux();
    ASSERT_EQ(arbre.enfants.size(), 2u);
    const TNoeudArbre& bord = arbre.enfants[1];
    EXPECT_EQ(bord.libelle, QStringLiteral("1 du 15/03/2024 (A éditer)"));
    EXPECT_EQ(bord.noeud.Identifiant, r.bordereauId);
    EXPECT_EQ(bord.noeud.Montant, M("240"));
    EXPECT_FALSE(bord.noeud.Edite);
    ASSERT_EQ(bord.enfants.size(), 4u);
    EXPECT_EQ(bord.enfants[0].libelle, QStringLiteral("Mandat n° 4 (Edité)"));
    EXPECT_EQ(bord.enfants[3].libelle, QStringLiteral("Mandat n° 1 (Edité)"));
    EXPECT_EQ(bord.enfants[3].noeud.Montant, M("50"));
    EXPECT_TRUE(bord.enfants[3].noeud.Edite);
    EXPECT_EQ(dm->DateDernierMandatement, QDate(2024, 3, 15));
}

TEST_F(Mandatement, PrintMarksAreCommittedOnlyWhenPrinted) {
    LiquidationsDeBase();
    const TResultatMandatement r = dm->Mandater(kDebut, kFin);
    ASSERT_EQ(r.issue, TIssueMandatement::Cree);
    // Read on the module's own connection: the print sees the marks of its open transaction.
    auto& c = state->dm->MyConnection();
    const auto marques = [&] {
        return QStringLiteral("%1/%2")
            .arg(db::ScalarInteger(c, QStringLiteral("SELECT COUNT(*) FROM MANDATS WHERE EDITE = 'O'")))
            .arg(db::ScalarString(c, QStringLiteral("SELECT COALESCE(DATE_EDITION, '-') FROM BORDEREAUX")));
    };
    int appels = 0;
    // The slip alone before its mandates: refused, nothing printed.
    TResultatImpression i = dm->ImprimerBordereau(r.bordereauId, TTypeImpression::Bordereau, [&](bool) { return ++appels, true; });
    EXPECT_EQ(i.issue, TIssueImpression::Refuse);
    EXPECT_EQ(i.message, QStringLiteral("Vous devez d'abord éditer les mandats avant d'éditer le bordereau lui-même"));
    EXPECT_EQ(appels, 0);
    // The preview closed without printing: the marks set for the print are rolled back.
    bool deja = true;
    i = dm->ImprimerBordereau(r.bordereauId, TTypeImpression::Ensemble, [&](bool d) {
        deja = d;
        EXPECT_EQ(marques(), QStringLiteral("4/2024-03-15"));  // the print sees its marks
        return false;
    });
    EXPECT_EQ(i.issue, TIssueImpression::NonImprime);
    EXPECT_FALSE(deja);
    EXPECT_EQ(marques(), QStringLiteral("0/-"));
    // Mandates printed: only they are marked.
    i = dm->ImprimerBordereau(r.bordereauId, TTypeImpression::Mandats, [&](bool d) { return deja = d, true; });
    EXPECT_EQ(i.issue, TIssueImpression::Imprime);
    EXPECT_FALSE(deja);
    EXPECT_EQ(marques(), QStringLiteral("4/-"));
    // Then the slip; printing again changes nothing.
    i = dm->ImprimerBordereau(r.bordereauId, TTypeImpression::Bordereau, [&](bool d) { return deja = d, true; });
    EXPECT_EQ(i.issue, TIssueImpression::Imprime);
    EXPECT_EQ(marques(), QStringLiteral("4/2024-03-15"));
    i = dm->ImprimerBordereau(r.bordereauId, TTypeImpression::Ensemble, [&](bool d) { return deja = d, true; });
    EXPECT_TRUE(deja);
    EXPECT_TRUE(dm->CurrentBordereauEstEdite(r.bordereauId));
    EXPECT_TRUE(dm->CurrentMandatsSontEdite(r.bordereauId));
}

// Two users prepare at once: the second's attempt meets the first's slip number, is rolled back and
// tried again, and takes only what the first left.
namespace {

// The first user's run, up to the 11th, is made and not yet committed while the second's waits on it;
// `imprime`: the first slip is marked printed before that commit.
TResultatMandatement DeuxiemeApresPremier(TdmMandatement& dm, qor::testing::ProgramState& state, bool imprime) {
    qor::testing::ProgramState autre;
    TdmMandatement dmAutre(*autre.dm, autre.Context());
    state.dm->StartTrans(true);
    const std::int64_t premier = dm.CreerBordereau(kDebut, QDate(2024, 3, 11));
    EXPECT_NE(premier, -1);
    if (imprime) dm.MarquerBordereauEdite(premier);

    TResultatMandatement second;
    std::string erreur;
    std::thread t([&] {
        try {
            second = dmAutre.Mandater(kDebut, kFin);
        } catch (const std::exception& e) {
            erreur = e.what();
        }
    });
    // The second waits on the slip the first holds.
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                             QStringLiteral("SELECT DATE_EDITION FROM BORDEREAUX %")));
    state.dm->CommitTransEx(EDBRetenter(EConcurrence::Texte()));
    t.join();
    EXPECT_EQ(erreur, std::string());
    EXPECT_FALSE(autre.dm->InTransaction());
    return second;
}

}  // namespace

TEST_F(Mandatement, TwoUsersPreparingAtOnceNeverShareANumberOrALiquidation) {
    LiquidationsDeBase();
    Ajouter({.id = 5418, .numero = 18, .date = QDate(2024, 3, 12), .lignes = {{2, "7"}}});
    const TResultatMandatement second = DeuxiemeApresPremier(*dm, *state, true);
    ASSERT_EQ(second.issue, TIssueMandatement::Cree) << second.message.toStdString();
    EXPECT_EQ(second.numeroBordereau, 2);

    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 2);
    EXPECT_EQ(Entier("SELECT COUNT(DISTINCT NUMERO) FROM BORDEREAUX"), 2);
    EXPECT_EQ(Entier("SELECT COUNT(*) - COUNT(DISTINCT NUMERO) FROM MANDATS"), 0);
    EXPECT_EQ(Entier("SELECT MAX(NUMERO) FROM MANDATS"), Entier("SELECT COUNT(*) FROM MANDATS"));
    // Every liquidation of the second slip was still waiting after the first: 5418 alone here,
    // the others being the first slip's.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS L JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
                     "WHERE M.BORDEREAU_ID = :B", {{"B", second.bordereauId}}),
              1);
    // Each line counted once.
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 2), M("57"));
}

TEST_F(Mandatement, ARunWaitingOnAnotherUsersUnprintedSlipMakesNone) {
    LiquidationsDeBase();
    Ajouter({.id = 5418, .numero = 18, .date = QDate(2024, 3, 12), .lignes = {{2, "7"}}});
    const TResultatMandatement second = DeuxiemeApresPremier(*dm, *state, false);
    EXPECT_EQ(second.issue, TIssueMandatement::PrecedentNonEdite) << second.tentatives;
    EXPECT_EQ(second.message,
              QStringLiteral("Vous devez éditer le précédent bordereau avant de lancer un nouveau mandatement."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE LIQUIDATION_ID = 5418 AND MANDAT_ID IS NULL"), 1);
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 2), M("50"));
}
