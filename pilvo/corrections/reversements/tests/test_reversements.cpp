// Reversements on printed mandates: which lines they may refund and for how much, the market split and
// its counters, the reversements without prior mandate, the list, and two users on one line or one
// market line. Every scenario ends with the books check.
#include <gtest/gtest.h>

#include <thread>

#include "pilvo/corrections/reversements/reversements.h"
#include "pilvo/corrections/reversements/tests/corrections_fixture.h"
#include "pilvo/expenses/tests/lock_wait.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::reversements;
using namespace qor::pilvo::corrections_test;

namespace {

// Keeps the order of the module's answer and drops ids and amounts, so comparing the result with a
// QStringList checks both the texts and the order in which a combo would show them.
QStringList Textes(const std::vector<TLigneCombo>& l) {
    QStringList r;
    for (const TLigneCombo& x : l) r << x.texte;
    return r;
}

// The split's counters: the entries' reversed totals and the liquidation's market lines.
QString Marche() {
    // The amounts are cast to two decimals so that the result compares as plain text. A
    // reversement of 100.00 split as 40 on entry 1 and 60 on entry 2 reads "40.00/0.00 0.00/60.00
    // 40.00,60.00": REVERSE_EPCP/REVERSE_NON_PREVU for entry 1, the same pair for entry 2, then
    // the liquidation's market lines ordered by entry. CONCAT gives NULL as soon as one part is
    // NULL, so a missing entry would empty the whole string.
    return db::ScalarString(Base(),
                            QStringLiteral("SELECT CONCAT((SELECT CONCAT(CAST(REVERSE_EPCP AS DECIMAL(15,2)), '/', "
                                           "CAST(REVERSE_NON_PREVU AS DECIMAL(15,2))) FROM NOMENCLATURES_MARCHES WHERE "
                                           "NOMENCLATURE_MARCHE_ID = 1), ' ', (SELECT CONCAT(CAST(REVERSE_EPCP AS DECIMAL(15,2)), "
                                           "'/', CAST(REVERSE_NON_PREVU AS DECIMAL(15,2))) FROM NOMENCLATURES_MARCHES WHERE "
                                           "NOMENCLATURE_MARCHE_ID = 2), ' ', (SELECT GROUP_CONCAT(CAST(REVERSE AS DECIMAL(15,2)) "
                                           "ORDER BY NOMENCLATURE_MARCHE_ID) FROM LIQUIDATION_SUR_MARCHE))"));
}

// Each test starts from documents seeded before the program's state is built, and works through
// one module made on that state's main data module. The module holds on to that main module, hence
// its release before the state in TearDown. The helpers follow the window's road: Sur reads what
// the line offers and fills an entry, Creer saves it as a creation, and the tests then look at the
// stored rows and counters with plain SQL.
class Reversements : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerDocuments();
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmReversements>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    }
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // A reversement of `montant` on a mandated line, its split spread as the window does.
    TSaisieReversement Sur(std::int64_t ligne, const char* montant) {
        // The offered amount is read here, before the save, as the dialog reads it when the line
        // is chosen. A test that changes the base afterwards thus saves with an offer that is no
        // longer current. The answer of RepartirMarche is ignored: when the amount does not fill
        // the split by itself, the test sets the parts by hand.
        TSaisieReversement s;
        s.ligneId = ligne;
        s.montantOffert = dm->MontantReversable(ligne);
        s.fournisseurId = dm->GetFournisseurID(ligne);
        s.montant = M(montant);
        s.reference = QStringLiteral("Avoir");
        s.nbPieces = 1;
        s.marche = dm->LireMarcheLiquidation(ligne);
        s.avecMarche = !s.marche.empty();
        TdmReversements::RepartirMarche(s.marche, s.montant);
        return s;
    }
    // Mode 0 is a creation, so there is no earlier version to compare and an empty TReversementLu
    // is passed. The callback answers yes to the question about opening a budget line; a mandated
    // line brings its own.
    TResultat Creer(const TSaisieReversement& s) { return dm->Enregistrer(0, s, TReversementLu{}, [] { return true; }); }
    std::int64_t Nombre() { return Entier("SELECT COUNT(*) FROM REVERSEMENTS"); }
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmReversements> dm;
};

TEST_F(Reversements, ThePrintedMandatesOfferTheirFreeLinesWithWhatEachCanGive) {
    EXPECT_EQ(Textes(dm->RemplirComboBordereaux()), (QStringList{"n° 1 du 01/03/2024", "n° 2 du 30/12/2024"}));
    EXPECT_EQ(Textes(dm->RemplirComboMandats(500, true)), QStringList{"n° 1 : AP - 6068"});
    const auto lignes = dm->RemplirComboLiquidations(600, true);
    EXPECT_EQ(Textes(lignes), (QStringList{"AP - PEDA - 0LAB - 6068 (100.00)", "AP - SCIE - 0LAB - 6068 (50.00)"}));
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_TRUE(lignes[0].marche);
    // A mandate printed after the year is open to reversements only when paid with mode 8.
    EXPECT_TRUE(dm->RemplirComboLiquidations(601, true).empty());
    EXPECT_EQ(Textes(dm->RemplirComboLiquidations(602, true)), QStringList{"AP - PEDA - 0LAB - 6068 (40.00)"});
    // The supplier's mode is changed in the base alone, with the same module still in use. The
    // next call must see it, so the rule is evaluated at each reading and not kept from the first
    // list.
    Sql("UPDATE FOURNISSEURS SET MODE_PAIEMENT_ID = 8 WHERE FOURNISSEUR_ID = 1");
    EXPECT_EQ(dm->RemplirComboLiquidations(601, true).size(), 1u);
    // Goes the other way round from the combos: starting from the line's id, it finds the mandate
    // and the slip above it. The texts must equal those of the lists, since the dialog shows them
    // in the same boxes when it opens an existing reversement.
    const TdmReversements::TChaine ch = dm->ChargerLiquidationReversement(7001);
    ASSERT_TRUE(ch.trouvee);
    EXPECT_EQ(ch.bordereau, "n° 1 du 01/03/2024");
    EXPECT_EQ(ch.mandat, "n° 1 : AP - 6068");
    EXPECT_EQ(ch.ligne.montant, M("100"));
}

TEST_F(Reversements, TheReversableAmountIsAcceptedAndOneCentMoreRefused) {
    struct Cas {
        const char* montant;
        bool sauvee;
        const char* message;
    };
    // The order of the cases matters. 50.01 goes first and must leave nothing behind, so that
    // 50.00 still finds the line free; the other way round, the accepted reversement would hold
    // the line and the refusal would come for another reason.
    for (const Cas& c : std::vector<Cas>{{"50.01", false, "Dépassement du montant à reverser."}, {"50.00", true, ""}}) {
        SCOPED_TRACE(c.montant);
        TSaisieReversement s = Sur(7002, c.montant);
        // The split is taken off so that the amount is judged against the line's 50.00 alone,
        // without the check on the market total.
        s.marche = {};
        s.avecMarche = false;
        const TResultat r = Creer(s);
        EXPECT_EQ(r.issue == Issue::Sauvee, c.sauvee);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(Nombre(), 1);
    EXPECT_EQ(Compteur("REVERSEMENTS", 2), "50.00");
    // The pending reversement holds the line: it is offered no more, and a second one is refused.
    EXPECT_EQ(Textes(dm->RemplirComboLiquidations(600, true)), QStringList{"AP - PEDA - 0LAB - 6068 (100.00)"});
    EXPECT_FALSE(dm->LiquidationEstUtilisable(7002, -1, -1));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Reversements, ATwoLineSplitMustAddUpToTheAmountAndDeletionGivesBackWhatCreationMoved) {
    TSaisieReversement s = Sur(7001, "100");
    // The liquidation's two market lines hold 150.00: 100.00 is not spread automatically.
    EXPECT_FALSE(TdmReversements::RepartirMarche(s.marche, s.montant));
    // 40 + 50 = 90 against an amount of 100, so the control refuses. Raising the second part to 60
    // makes 100 and the same entry passes.
    s.marche[0].montant = M("40");
    s.marche[1].montant = M("50");
    EXPECT_EQ(dm->ControlerSaisie(0, -1, s, true, {}),
              "Le total des affectations de marché est différent du montant du reversement");
    s.marche[1].montant = M("60");
    EXPECT_EQ(dm->ControlerSaisie(0, -1, s, true, {}), "");
    const TResultat r = Creer(s);
    ASSERT_EQ(r.issue, Issue::Sauvee) << r.message.toStdString();
    // Entry 1 takes its 40.00 in REVERSE_EPCP and entry 2 its 60.00 in REVERSE_NON_PREVU: one
    // split feeds two different counters, besides the liquidation's own market lines. The deletion
    // below must find the right counter again for each part.
    EXPECT_EQ(Marche(), "40.00/0.00 0.00/60.00 40.00,60.00");
    EXPECT_EQ(Compteur("REVERSEMENTS", 1), "100.00");
    qor::testing::ExpectBooksBalanced(Base());
    EXPECT_EQ(dm->Supprimer(r.id).issue, Issue::Sauvee);
    EXPECT_EQ(Marche(), "0.00/0.00 0.00/0.00 0.00,0.00");
    EXPECT_EQ(Compteur("REVERSEMENTS", 1), "0.00");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REVERSEMENT_SUR_MARCHE"), 0);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Reversements, AModificationReplacesItsSplitAndARejectedOrderGivesTheLineBack) {
    TSaisieReversement s = Sur(7001, "100");
    s.marche[0].montant = M("40");
    s.marche[1].montant = M("60");
    const TResultat r = Creer(s);
    ASSERT_EQ(r.issue, Issue::Sauvee) << r.message.toStdString();
    TReversementLu lue;
    ASSERT_TRUE(dm->LireReversement(r.id, lue));
    TSaisieReversement m = s;
    m.montantOffert = dm->MontantReversable(7001);  // its own amount left out: the whole line again
    EXPECT_EQ(m.montantOffert, M("100"));
    // Going from 40 and 60 to 10 and 20 must leave 10.00 and 20.00 in the counters. If the old
    // split were not taken off before the new one is added, they would read 50.00 and 80.00.
    m.montant = M("30");
    m.marche = dm->ChargerMarcheReversement(r.id, 7001);
    m.marche[0].montant = M("10");
    m.marche[1].montant = M("20");
    ASSERT_EQ(dm->Enregistrer(1, m, lue, {}).issue, Issue::Sauvee);
    EXPECT_EQ(Marche(), "10.00/0.00 0.00/20.00 10.00,20.00");
    EXPECT_EQ(Compteur("REVERSEMENTS", 1), "30.00");
    qor::testing::ExpectBooksBalanced(Base());

    // On an order the reversement is frozen and the line gives 70.00 more; a rejected order gives it
    // all back and no longer counts in the budget line.
    Sql("INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, NUMERO) VALUES (650, '0750001A', 1)");
    Sql("UPDATE REVERSEMENTS SET ORDRE_REVERSEMENT_ID = 650");
    // The 30.00 now on an order counts against the line's 100.00, which leaves 70.00. While it was
    // pending, the line's whole amount was given, as checked above.
    EXPECT_EQ(dm->MontantReversable(7001), M("70"));
    TReversementLu fraiche;
    // `lue` still holds the first version, with 100, while the base holds 30. The answer is
    // nevertheless 3, on an order, and not 1, modified: the order takes precedence. `fraiche`
    // receives the stored version, which the next save is given so that a stale reading cannot be
    // what refuses it.
    EXPECT_EQ(dm->InfosReversementCourantInchangees(lue, fraiche), 3);
    // The entry asks for 30 with 70 on offer, so the amount is acceptable and the refusal can come
    // from the order alone.
    m.montantOffert = M("70");
    const TResultat gele = dm->Enregistrer(1, m, fraiche, {});
    EXPECT_EQ(gele.issue, Issue::Refusee);
    EXPECT_EQ(gele.message, textes::SurBordereauModification());
    EXPECT_EQ(Monnaie("SELECT MONTANT FROM REVERSEMENTS"), M("30"));
    EXPECT_EQ(dm->Supprimer(r.id).message, textes::SurBordereauSuppression());
    // The rejection is written by plain SQL, without any call to the module. Both the reversable
    // amount and the budget line's figure must follow from the stored order's state.
    Sql("UPDATE ORDRES_REVERSEMENT SET REJET_ID = 1");
    EXPECT_EQ(dm->MontantReversable(7001), M("100"));
    EXPECT_EQ(Compteur("REVERSEMENTS", 1), "0.00");
}

// A modification whose liquidation line the window could not show has no line to check again: refused.
TEST_F(Reversements, AModificationWithoutItsLineIsRefused) {
    TSaisieReversement s = Sur(7002, "20");
    s.avecMarche = false;
    s.marche.clear();
    const TResultat r = Creer(s);
    ASSERT_EQ(r.issue, Issue::Sauvee);
    TReversementLu lue;
    ASSERT_TRUE(dm->LireReversement(r.id, lue));
    // This is what the dialog's Saisie() gives when the line could not be shown. `lue` still names
    // the line, yet the save must refuse instead of falling back on it, and the stored 20 must not
    // become 5.
    s.ligneId = -1;
    s.montant = M("5");
    const TResultat m = dm->Enregistrer(1, s, lue, {});
    EXPECT_EQ(m.issue, Issue::Refusee);
    EXPECT_EQ(m.message, textes::LigneIncorrecte());
    EXPECT_EQ(Monnaie("SELECT MONTANT FROM REVERSEMENTS"), M("20"));
}

TEST_F(Reversements, WithoutMandateTheLineIsOpenedWithItsServiceAndAccount) {
    Sql("INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION) VALUES ('PEDA', '0LAB', '6037', 'D')");
    // Reserved domains belong to stock variations and the others to rebates. Marking PEDA as
    // reserved therefore puts PEDA in the first list and leaves SCIE in the second.
    Sql("UPDATE DOMAINES SET RESERVE = 'O' WHERE DOMAINE_ID = 100");
    EXPECT_EQ(Textes(dm->ServicesSansMandat()), QStringList{"ALO - Administration"});
    EXPECT_EQ(Textes(dm->DomainesSansMandat(smVariationsStock)), QStringList{"PEDA - Pédagogie"});
    EXPECT_EQ(Textes(dm->DomainesSansMandat(smRabais)), QStringList{"SCIE - Sciences"});
    EXPECT_EQ(Textes(dm->ActivitesSansMandat(smVariationsStock)), QStringList{"0LAB - Laboratoires"});
    EXPECT_EQ(Textes(dm->ComptesSansMandat(smRabais)), QStringList{"6037 - Variation des stocks"});
    // Stock variations are offered every expense account, never a revenue one.
    EXPECT_EQ(Textes(dm->ComptesSansMandat(smVariationsStock)),
              (QStringList{"6037 - Variation des stocks", "6064 - Fournitures administratives", "6068 - Autres fournitures"}));
    // The activities typed for a rebate or a stock variation.
    struct Cas {
        const char* code;
        int kind;
        bool racine;
        const char* refus;
    };
    // One case for each outcome: a State code beginning with 1, a subdivision under a root that
    // forbids it, a subdivision under an open root, then a code without root. That last one may be
    // created for a rebate but not for a stock variation, which shows that the kind takes part in
    // the decision.
    for (const Cas& c : std::vector<Cas>{
             {"12ABC", smRabais, false, "Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans ce cas."},
             {"0CAP-X", smRabais, true, "Vous ne pouvez pas subdiviser les activités suivantes : [0CAP-] et [0PAR-] ."},
             {"0LAB-X", smRabais, true, ""},
             {"0NEW", smRabais, false, ""},
             {"0NEW", smVariationsStock, false, "Cette activité n'est pas autorisée."}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TdmReversements::RefusActivite(QString::fromLatin1(c.code), c.kind, c.racine), QString::fromUtf8(c.refus));
    }

    // imputationId is left at its default: the four elements are named but no budget line joins
    // them yet. The control lets this pass, and it is the save that asks whether to open the line.
    TSaisieReversement s;
    s.fournisseurId = 1;
    s.montant = M("12");
    s.serviceReferenceId = 3;
    s.domaineId = 100;
    s.activiteId = 200;
    s.compteReferenceId = 6037;
    EXPECT_EQ(dm->ControlerSaisie(0, -1, s, false, {}), "");
    int questions = 0;
    const TResultat r = dm->Enregistrer(0, s, TReversementLu{}, [&] {
        ++questions;
        return true;
    });
    ASSERT_EQ(r.issue, Issue::Sauvee) << r.message.toStdString();
    EXPECT_EQ(questions, 1);
    const int ligne = static_cast<int>(Entier("SELECT IMPUTATION_ID FROM REVERSEMENTS"));
    // The joins prove more than the line's existence: its service row must come from reference
    // service 3 with use 'D', its account row from reference account 6037, and the line itself
    // must be valid.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                     "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID WHERE I.IMPUTATION_ID = :I AND S.SERVICE_REFERENCE_ID = 3 "
                     "AND S.UTILISATION = 'D' AND C.COMPTE_REFERENCE_ID = 6037 AND I.VALIDE = 'O'",
                     {{QStringLiteral("I"), ligne}}),
              1);
    EXPECT_EQ(Compteur("REVERSEMENTS", ligne), "12.00");
    // A second one finds the same line, service and account (no question, nothing doubled).
    s.imputationId = ligne;
    // The comma operator counts the question and answers yes, so a question asked by mistake would
    // show as 2 instead of blocking the save. The total then goes from 12.00 to 24.00 on the same
    // line.
    ASSERT_EQ(dm->Enregistrer(0, s, TReversementLu{}, [&] { return ++questions, true; }).issue, Issue::Sauvee);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM SERVICES WHERE SERVICE_REFERENCE_ID = 3"), 1);
    EXPECT_EQ(Compteur("REVERSEMENTS", ligne), "24.00");
    qor::testing::ExpectBooksBalanced(Base());
}

// While the user is asked whether to open the line, another workstation opens its service, account and
// line: the save finds and uses them, nothing is made twice and no line is made with a missing part.
TEST_F(Reversements, ALineAnotherUserOpenedMeanwhileIsTheOneUsed) {
    qor::testing::ProgramState autre;
    TSaisieReversement s;
    s.fournisseurId = 1;
    s.montant = M("7");
    s.serviceReferenceId = 3;
    s.domaineId = 101;
    s.activiteId = 200;
    s.compteReferenceId = 6037;
    int ligneAutre = -1;
    // The other user's opening runs inside the question, on the same thread and over a second
    // connection. It can end only because the save holds no conflicting lock while it waits for
    // the answer; otherwise this call would wait on its own caller. The commit comes before the
    // answer, so the save meets finished rows.
    const TResultat r = dm->Enregistrer(0, s, TReversementLu{}, [&] {
        TdmReversements dmAutre(*autre.dm, autre.Context(), TRestrictionsUtilisateur{});
        autre.dm->StartTrans(true);
        ligneAutre = dmAutre.TrouverOuCreerImputation(3, 101, 200, 6037);
        autre.dm->CommitTrans();
        return true;
    });
    ASSERT_EQ(r.issue, Issue::Sauvee) << r.message.toStdString();
    // Checked first, because -1 would mean that the question was never asked or that the other
    // user opened nothing, and the comparison that follows would prove little.
    ASSERT_GT(ligneAutre, 0);
    EXPECT_EQ(Entier("SELECT IMPUTATION_ID FROM REVERSEMENTS"), ligneAutre);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM SERVICES WHERE SERVICE_REFERENCE_ID = 3"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES WHERE COMPTE_REFERENCE_ID = 6037"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                     "WHERE C.COMPTE_REFERENCE_ID = 6037"),
              1);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Reversements, ADematerialisedSupplierNeedsACreditNoteNumberUsedOnlyOnce) {
    TSaisieReversement s = Sur(7021, "10");
    s.dematerialise = true;
    EXPECT_EQ(dm->ControlerSaisie(0, -1, s, true, {}),
              "Le fournisseur utilise la dématérialisation des factures. Vous devez renseigner le N° d'avoir.");
    // Spaces around the number are dropped on saving, but its case is kept: "av-1" is stored. The
    // comparison for duplicates ignores case, since "AV-1" is then found taken for supplier 2.
    s.noAvoir = QStringLiteral(" av-1 ");
    EXPECT_EQ(dm->ControlerSaisie(0, -1, s, true, {}), "");
    ASSERT_EQ(Creer(s).issue, Issue::Sauvee);
    EXPECT_EQ(db::ScalarString(Base(), QStringLiteral("SELECT NO_FACTURE FROM REVERSEMENTS")), "av-1");
    // The same number again for the supplier: asked; Yes sends the user back to it, No accepts it.
    TSaisieReversement t = s;
    EXPECT_FALSE(dm->NoAvoirLibre(QStringLiteral("AV-1"), 2, -1));
    EXPECT_EQ(dm->ControlerSaisie(0, -1, t, true, [](const QString&) { return true; }),
              "Ce numéro d'avoir a déjà été utilisé pour ce fournisseur.");
    EXPECT_EQ(dm->ControlerSaisie(0, -1, t, true, [](const QString&) { return false; }), "");
    // The list's credit-note search takes "%" and "_" as themselves.
    EXPECT_EQ(dm->Liste(6, QStringLiteral("V-"), 0).size(), 1u);
    EXPECT_EQ(dm->Liste(6, QStringLiteral("%"), 0).size(), 0u);
    EXPECT_EQ(dm->Liste(6, QStringLiteral("A_"), 0).size(), 0u);
    EXPECT_EQ(dm->Liste(5, QStringLiteral("-1"), 0).size(), 0u);
    EXPECT_EQ(dm->Liste(5, QStringLiteral("2"), 0).size(), 1u);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Reversements, TwoUsersTakingOneLineKeepOnlyTheFirst) {
    qor::testing::ProgramState autre;
    TdmReversements dmAutre(*autre.dm, autre.Context(), TRestrictionsUtilisateur{});
    TSaisieReversement a = Sur(7002, "20"), b = Sur(7002, "30");
    // Without split, the two saves can meet on the liquidation line alone, which is the lock this
    // test is about.
    a.avecMarche = b.avecMarche = false;
    a.marche.clear();
    b.marche.clear();
    // The first user's save holds the line; the second one's waits for it, then finds it taken.
    state->dm->StartTrans(true);
    ASSERT_TRUE(db::Exists(state->dm->MyConnection(),
                           "SELECT 1 FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = 7002 FOR UPDATE"));
    dm->AjouterReversement(a, 2);
    TResultat second;
    // `second` is written by the thread and read after join. The checks between the two are EXPECT
    // and not ASSERT: leaving the test early would destroy a thread still joinable, which ends the
    // program, and would skip the commit the thread is waiting for.
    std::thread t([&] { second = dmAutre.Enregistrer(0, b, TReversementLu{}, {}); });
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                             QStringLiteral("SELECT 1 FROM LIQUIDATIONS_IMPUTATIONS%")));
    state->dm->CommitTrans();
    t.join();
    EXPECT_EQ(second.issue, Issue::Refusee);
    EXPECT_EQ(second.message, textes::LigneReservee());
    EXPECT_EQ(Nombre(), 1);
    EXPECT_EQ(Compteur("REVERSEMENTS", 2), "20.00");
    qor::testing::ExpectBooksBalanced(Base());
}

// Two users reverse two lines of one liquidation on its one forecast market line: the second waits
// for the first one's market lines, then, its share passing what remains there, is refused and
// nothing of it stays.
TEST_F(Reversements, TwoReversementsOnOneMarketLineNeverPassIt) {
    qor::testing::ProgramState autre;
    TdmReversements dmAutre(*autre.dm, autre.Context(), TRestrictionsUtilisateur{});
    TSaisieReversement a = Sur(7001, "50"), b = Sur(7002, "20");
    a.marche[0].montant = M("50");
    a.marche[1].montant = M("0");
    b.marche[0].montant = M("20");
    b.marche[1].montant = M("0");
    state->dm->StartTrans(true);
    dm->AjouterReversement(a, 1);
    TResultat second;
    std::thread t([&] { second = dmAutre.Enregistrer(0, b, TReversementLu{}, {}); });
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // The pattern names the statement on the market lines: the second save must be seen waiting
    // there, and not earlier, before the first one commits.
    EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                             QStringLiteral("SELECT LM.NOMENCLATURE_MARCHE_ID%")));
    state->dm->CommitTrans();
    t.join();
    EXPECT_EQ(second.issue, Issue::Refusee);
    EXPECT_EQ(second.message, textes::MarcheDepasse());  // what it showed was taken meanwhile
    EXPECT_EQ(Nombre(), 1);
    EXPECT_LE(Monnaie("SELECT REVERSE - MONTANT FROM LIQUIDATION_SUR_MARCHE WHERE NOMENCLATURE_MARCHE_ID = 1"), Currency());
    EXPECT_EQ(Marche(), "50.00/0.00 0.00/0.00 50.00,0.00");
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Reversements, DeletingWhatAnotherUserPutOnAnOrderIsRefused) {
    TSaisieReversement s = Sur(7002, "20");
    s.avecMarche = false;
    s.marche.clear();
    const TResultat r = Creer(s);
    ASSERT_EQ(r.issue, Issue::Sauvee);
    Sql("INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, NUMERO) VALUES (651, '0750001A', 2)");
    Sql("UPDATE REVERSEMENTS SET ORDRE_REVERSEMENT_ID = 651");
    // The deletion is given an id and no earlier reading, so it has to look at the order in the
    // base itself. The list is then empty because it shows pending reversements, although the row
    // is still stored.
    const TResultat d = dm->Supprimer(r.id);
    EXPECT_EQ(d.issue, Issue::Refusee);
    EXPECT_EQ(d.message, textes::SurBordereauSuppression());
    EXPECT_EQ(Nombre(), 1);
    EXPECT_TRUE(dm->Liste(0, QString(), 0).empty());
    qor::testing::ExpectBooksBalanced(Base());
}

// The print keeps to the list's restrictions: a user restricted to VS prints none of AP's.
TEST_F(Reversements, ARestrictedUserListsAndPrintsOnlyHisServices) {
    TSaisieReversement s = Sur(7002, "20");
    s.avecMarche = false;
    s.marche.clear();
    ASSERT_EQ(Creer(s).issue, Issue::Sauvee);
    // The unrestricted user's print finds the row first. Without this, the empty results below
    // could come from an empty base and not from the restriction.
    EXPECT_EQ(dm->Edition(0, 0, QString(), 0).size(), 1u);
    Sql("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 2)");
    // Profile 7 restricts the services, and the two zeros leave domains and activities open. The
    // restrictions are given to the module when it is built, so a second module is needed on the
    // same state.
    TdmReversements restreint(*state->dm, state->Context(), TRestrictionsUtilisateur{7, 0, 0});
    EXPECT_TRUE(restreint.Liste(0, QString(), 0).empty());
    EXPECT_TRUE(restreint.Edition(0, 0, QString(), 0).empty());
}

}  // namespace
