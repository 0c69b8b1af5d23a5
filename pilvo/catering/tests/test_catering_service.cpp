// The catering service on the base: both copies paired by their index, the calculation of the shared
// charges and the food credit as a table of cases, the save and the reopening, the deletions the
// budget-preparation copy forbids, a failed save that keeps every entry, and two users saving the
// same service.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "db/testing/printers.h"
#include "framework/exceptions.h"
#include "framework/message_dialog.h"
#include "pilvo/budget_decisions/reception/budget_reception.h"
#include "pilvo/budget_decisions/reception/tests/reception_fixture.h"
#include "pilvo/catering/catering_service.h"
#include "pilvo/catering/tests/catering_fixture.h"
#include "platform/text/formats.h"

using namespace qor;
using namespace qor::pilvo::catering;
using namespace qor::testing;
using namespace catering_test;

namespace {

// Fixture of the tests in this suite. The reference data are seeded once for the suite, while the
// catering tables are emptied before each test, so a test builds just the rows it needs. What a
// test writes really reaches the base, which is why SetUp empties the service again instead of
// relying on a rollback.
class Srh : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        ViderService(c());
    }
    void TearDown() override {
        // An ASSERT that fails leaves the test body at once, possibly in the middle of a
        // transaction. It is rolled back while the connection still exists, since reset() destroys
        // the data module next.
        if (state->dm->InTransaction()) state->dm->Rollback();
        state.reset();
    }
    db::Connection& c() { return state->dm->MyConnection(); }
    // Builds another data module on the same connection and loads it from the base. Called after a
    // save, it shows what was really stored, where the module that saved would only show its own
    // memory.
    std::unique_ptr<TdmSRH> ouvrir() {
        auto s = std::make_unique<TdmSRH>(*state->dm, state->Context());
        s->Charger();
        return s;
    }
    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog messages;
    // Declared after `messages` because members are destroyed in reverse order: the scope that
    // refers to the scripted dialog must go before the dialog itself.
    ScopedMessageDialog scope{messages};
};

// Takes the amounts of the working copy (`v`) in list order, so that a case compares the whole
// list in one assertion and a wrong order fails as well as a wrong amount.
std::vector<Currency> montants(const std::vector<TLigneDep>& v) {
    std::vector<Currency> r;
    for (const auto& l : v) r.push_back(l.v.montant);
    return r;
}

// ---- calculation ----

TEST_F(Srh, SharedChargesAreRoundedAndTheFullRateDifferenceGoesToTheChargeRoundedUpMost) {
    // One case: a single revenue, the rates of its shared charges and the totals expected from
    // them. Amounts stay as text until m() turns them into Currency, so no binary fraction slips
    // into the cents.
    struct Cas {
        const char* nom;
        const char* recette;
        std::vector<const char*> taux;
        std::vector<const char*> attendus;  // the charges, in label order
        bool plein;
        const char* credit;            // the food credit F
        const char* global = nullptr;  // a global charge's amount, when there is one
    };
    // At 50/50, 10.01 gives 5.005 twice, rounded to 5.01 and 5.01; the sum 10.02 is one cent too
    // much and the first charge gives it back. Three thirds of 10 give 3.33 each, 9.99 in all, and
    // the missing cent stays in F. At 3 x 33.33 % the rates reach only 99.99, so the 3.34 charges
    // stay as rounded and F becomes 10.01 - 10.02 = -0.01.
    const Cas cas[] = {
        {"10.01 at 50/50: the first gives back the cent", "10.01", {"50", "50"}, {"5.00", "5.01"}, true, "0"},
        {"three thirds of 10.00: every gap negative, the food credit keeps the cent",
         "10", {"33.333", "33.333", "33.334"}, {"3.33", "3.33", "3.33"}, true, "0.01"},
        {"99.99 % only rounds", "10.01", {"33.33", "33.33", "33.33"}, {"3.34", "3.34", "3.34"}, false, "-0.01"},
        // A global charge is no share of the revenues: the shared ones alone give back the cent, and
        // the food credit carries the global charge.
        {"10.01 at 50/50 with a global charge of 30", "10.01", {"50", "50"}, {"5.00", "5.01", "30.00"}, true, "-30.00", "30"},
    };
    for (const Cas& k : cas) {
        // SetUp runs once for the whole table of cases, so each case empties the service itself;
        // otherwise the revenues and charges of the cases before it would enter the totals.
        ViderService(c());
        Service s(c());
        Service::Recette r;
        r.nombre = 1;
        r.prixUnit = k.recette;
        r.montant = k.recette;
        const int rec = s.Ajouter(r, 1);
        for (std::size_t i = 0; i < k.taux.size(); ++i) {
            const QByteArray lib = QByteArray("Charge ") + char('A' + i);
            const int chg = s.Charge(lib.constData(), 1, "0", static_cast<int>(i) + 1);
            // The share is given as a rate, with its amount at zero. It ties the revenue to the
            // charge by the identifiers returned when each was added.
            s.Part(rec, chg, "0", k.taux[i], static_cast<int>(i) + 1);
        }
        // Type 2 is a charge with an amount of its own and no share in the revenue, so no Part is
        // added for it.
        if (k.global) s.Charge("Charge globale", 2, k.global, 50);
        // Type 0 is the food credit row. It is not among Charges(), which is why the expected
        // lists do not hold it, and its amount is read as F in the totals.
        s.Charge("Crédit nourriture", 0, "0", 99);
        auto srh = ouvrir();
        const TTotaux& t = srh->Totaux();
        std::vector<Currency> attendus;
        for (const char* a : k.attendus) attendus.push_back(m(a));
        EXPECT_EQ(montants(srh->Charges()), attendus) << k.nom;
        EXPECT_EQ(t.tauxPlein, k.plein) << k.nom;
        EXPECT_EQ(t.F, m(k.credit)) << k.nom;
        // The rule that holds whatever the rounding did: charges and food credit together equal
        // the revenue. With the global charge, 5.00 + 5.01 + 30.00 = 40.01, and 40.01 - 30.00 =
        // 10.01.
        EXPECT_EQ(t.C + t.F, m(k.recette)) << k.nom;
    }
}

TEST_F(Srh, MealsCountDaysTimesMealsTimesNumberOrTheNumberAloneAndNoRevenueGivesZeros) {
    {
        Service s(c());
        auto srh = ouvrir();
        // With no revenue there is no rate that falls short, so the rate counts as full. The mean
        // price must come out as zero although the number of meals it is divided by is zero too.
        EXPECT_TRUE(srh->Totaux().tauxPlein);
        EXPECT_EQ(srh->Totaux().R, Currency());
        EXPECT_EQ(srh->Totaux().M, 0);
        EXPECT_EQ(srh->Totaux().P, Currency());
    }
    // The first part has already created a service; the tables are emptied before a second one is
    // added with another setting.
    ViderService(c());
    Service s(c(), "o");
    Service::Recette a;
    a.libelle = "Demi-pension";
    a.nbJours = 5;
    a.nbRepasJour = 2;
    a.nombre = 10;
    a.prixUnit = "3";
    // The amount is the number times the unit price, 10 x 3. The days and the meals per day count
    // only for the number of meals, not for the money.
    a.montant = "30";
    s.Ajouter(a, 1);
    Service::Recette b;
    b.type = "C";
    b.libelle = "Repas";
    b.nombre = 20;
    b.prixUnit = "4.5";
    b.montant = "90";
    s.Ajouter(b, 2);
    auto srh = ouvrir();
    EXPECT_TRUE(srh->CalculCoutMoyen());  // "o" reads as "O"
    EXPECT_EQ(srh->Totaux().M, 120);      // 5 x 2 x 10, and 20 meals without days
    EXPECT_EQ(srh->Totaux().P, m("1"));   // 120 / 120
    // The summary's last line.
    ASSERT_FALSE(srh->Recapitulatif().empty());
    const TLigneRecap& total = srh->Recapitulatif().back();
    EXPECT_EQ(total.libRec, QStringLiteral("Total recettes"));
    EXPECT_EQ(total.totRec, m("120"));
    EXPECT_EQ(total.libDep, QStringLiteral("Total dépenses"));
}

// ---- the two copies ----

TEST_F(Srh, TheCopiesArePairedByTheirIndexNeverOntoAnotherLine) {
    Service s(c());
    Service::Recette un;
    un.libelle = "Un";
    un.montant = "100";
    s.Ajouter(un, 1);
    Service::Recette deux = un;
    deux.libelle = "Deux (budget seulement)";
    // The third argument limits the row to one copy: "O" writes the budget-preparation copy alone,
    // "N" the working copy alone. Without it both are written.
    s.Ajouter(deux, 2, "O");  // its working line was lost: its copy belongs to nobody
    Service::Recette trois = un;
    trois.libelle = "Trois";
    trois.montant = "300";
    const int t = s.Ajouter(trois, 3);
    // Only the working row is changed. The two copies of "Trois" then differ, 310 against 300,
    // which shows below which one was read into `v` and which into `b`.
    db::Run(c(), "UPDATE SRH_RECETTES SET MONTANT = 310 WHERE SRH_RECETTE_ID = :ID", {{"ID", t}});
    Service::Recette nouvelle = un;
    nouvelle.libelle = "Nouvelle";
    // Index 0 marks a line added in the working copy, which has no counterpart to be paired with.
    s.Ajouter(nouvelle, 0, "N");
    auto srh = ouvrir();
    const auto& l = srh->RecettesRationnaires();
    // Three lines and not four: the budget copy of index 2 has no working line and makes none of
    // its own. The lines come in label order: Nouvelle, Trois, Un.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].v.libelle, QStringLiteral("Nouvelle"));
    EXPECT_FALSE(l[0].b.has_value());
    EXPECT_EQ(l[1].v.libelle, QStringLiteral("Trois"));
    ASSERT_TRUE(l[1].b.has_value());
    EXPECT_EQ(l[1].b->libelle, QStringLiteral("Trois"));
    EXPECT_EQ(l[1].b->montant, m("300"));
    EXPECT_EQ(l[1].v.montant, m("310"));
    EXPECT_EQ(l[2].b->libelle, QStringLiteral("Un"));
}

TEST_F(Srh, ALineWithABudgetPreparationCopyIsNeverDeletedWhateverItsAmount) {
    Service s(c());
    Service::Recette autre;
    autre.type = "A";
    autre.libelle = "Subvention";
    // An amount of zero shows that the refusal below comes from the existence of the copy and not
    // from what the line is worth.
    autre.montant = "0";
    autre.crednou = "N";
    s.Ajouter(autre, 1);
    Service::Recette ajoutee = autre;
    ajoutee.libelle = "Ajoutée";
    s.Ajouter(ajoutee, 0, "N");
    const int d = s.Depense("Entretien", "0", 1);
    s.Imputation(0, d, "PEDA", "13LAB", "0", 1);
    auto srh = ouvrir();
    ASSERT_EQ(srh->AutresRecettes().size(), 2u);
    // Position 1, because the list is in label order and "Ajoutée" comes before "Subvention".
    EXPECT_FALSE(srh->PeutSupprimer(TTable::RecAut, 1));  // "Subvention", at 0
    EXPECT_FALSE(srh->SupprimerLigne(TTable::RecAut, 1));
    EXPECT_FALSE(srh->SupprimerLigne(TTable::DepAut, 0));
    // This deletion comes last: it moves "Subvention" from position 1 to 0, and the positions used
    // above would no longer fit.
    EXPECT_TRUE(srh->SupprimerLigne(TTable::RecAut, 0));  // "Ajoutée"
    QString message;
    ASSERT_EQ(srh->Enregistrer(message), TResultatSauvegarde::Enregistre) << message.toStdString();
    // After the save the added line is gone from the base, and both copies of the refused one are
    // still there, N and then O.
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(CONCAT(LIBELLE, DRAVO) ORDER BY DRAVO) FROM SRH_RECETTES"),
              "SubventionN,SubventionO");
}

// ---- save and reopen ----

TEST_F(Srh, SharesAreStoredAsRateOrAmountAndComeBackUnchanged) {
    Service s(c());
    const int eau = s.Charge("Eau", 1, "0", 1);
    const int gaz = s.Charge("Gaz", 1, "0", 2);
    s.Charge("Crédit nourriture", 0, "0", 99);
    auto srh = ouvrir();
    // Only the two charges of type 1 can take a share of a revenue; the food credit is not
    // offered.
    ASSERT_EQ(srh->ListeCharges().size(), 2u);
    TValeursRecRat v;
    v.libelle = QStringLiteral("Pensions");
    v.nombre = 1000;
    v.prixUnit = m("3");
    v.montant = m("3000");
    v.compte = QStringLiteral("7062");
    v.domaine = QStringLiteral("RESTO");
    v.activite = QStringLiteral("0DENR");
    // Shares go by position: the first belongs to the first charge of ListeCharges() (Eau), the
    // second to Gaz. One is a rate, the other an amount per unit.
    v.parts = {TPart::Taux(m("12.5")), TPart::Montant(m("1234.50"))};
    // A line position of -1 adds a new line; a position from 0 up replaces the line found there.
    srh->EcrireLigne(-1, v);
    TValeursRecRat w = v;
    w.libelle = QStringLiteral("Internat");
    w.parts = {TPart::Montant(m("3")), TPart{}};
    srh->EcrireLigne(-1, w);
    QString message;
    ASSERT_EQ(srh->Enregistrer(message), TResultatSauvegarde::Enregistre) << message.toStdString();
    // Reads the rate and the amount of one share as a single string, so that each check also
    // proves that the other column stayed at zero.
    auto part = [&](const char* lib, int charge) {
        return db::ScalarString(c(),
                                "SELECT CONCAT(P.TAUX, '/', P.MONTANT) FROM SRH_RECETTES_CHGFCT P JOIN SRH_RECETTES R ON "
                                "R.SRH_RECETTE_ID = P.SRH_RECETTE_ID WHERE R.LIBELLE = :L AND P.SRH_CHGFCT_ID = :C",
                                {{"L", QString::fromLatin1(lib)}, {"C", charge}});
    };
    EXPECT_EQ(part("Pensions", eau), "12.5000/0.0000");
    EXPECT_EQ(part("Pensions", gaz), "0.0000/1234.5000");
    EXPECT_EQ(part("Internat", eau), "0.0000/3.0000");
    // The type was not set above, so "E" is the default of the values. Index 0 and N mark a line
    // born in the working copy.
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(TYPE_RECETTE, INDEX_ID, DRAVO) FROM SRH_RECETTES WHERE LIBELLE = 'Pensions'"),
              "E0N");
    auto relu = ouvrir();
    const auto& l = relu->RecettesRationnaires();
    ASSERT_EQ(l.size(), 2u);
    // "Internat" was entered second but comes first by label, so "Pensions" is at position 1 after
    // reopening.
    EXPECT_EQ(l[1].v.libelle, QStringLiteral("Pensions"));
    EXPECT_EQ(l[1].v.parts[0], TPart::Taux(m("12.5")));
    EXPECT_EQ(l[1].v.parts[1], TPart::Montant(m("1234.50")));
    EXPECT_EQ(l[0].v.parts[0], TPart::Montant(m("3")));
    EXPECT_EQ(l[1].v.compte, QStringLiteral("7062"));
    EXPECT_FALSE(l[1].b.has_value());  // added here: it has no budget-preparation copy
    // Eau: 12.5 % of 3 000 + 3 x 1 000 = 3 375; Gaz: 1 234.50 x 1 000. The food credit is stored.
    EXPECT_EQ(relu->Charges()[0].v.montant, m("3375"));
    EXPECT_EQ(relu->Charges()[1].v.montant, m("1234500"));
    // The two revenues make 6 000 and the charges 3 375 + 1 234 500 = 1 237 875, so the food
    // credit is -1 231 875. It is compared with the total of the reopened module, hence both are
    // computed from the same stored lines.
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT MONTANT FROM SRH_CHGFCT WHERE TYPE_CHGFCT = 0 AND DRAVO = 'N'"), relu->Totaux().F);
    // A save writes the working copy only: the food credit of the budget-preparation copy keeps
    // the zero it was created with.
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT MONTANT FROM SRH_CHGFCT WHERE TYPE_CHGFCT = 0 AND DRAVO = 'O'"), Currency());
    EXPECT_EQ(TextePart(l[1].v.parts[1], 2), formatAmount(m("1234.50"), 2));
    EXPECT_EQ(TextePart(l[1].v.parts[0], 2), QStringLiteral("12.50 %"));
    ExpectBooksBalanced(c());
}

TEST_F(Srh, AnImputationRemovedAndOneAddedLeaveOnlyTheNewOneAfterReopening) {
    Service s(c());
    // The expense and its imputation exist in the working copy alone, so the imputation may be
    // removed.
    const int d = s.Depense("Entretien", "100", 0, "N");
    s.Imputation(0, d, "PEDA", "13LAB", "100", 0, "N");
    auto srh = ouvrir();
    ASSERT_EQ(srh->ImputationsDe(d).size(), 1u);
    srh->DebuterImputations();
    // ImputationsDe() gives positions in Imputations(), not identifiers. They are asked for again
    // after each change, since removing or adding one can move the others.
    srh->SupprimerImputation(srh->ImputationsDe(d)[0]);
    // The new imputation takes the same 100, so the expense remains wholly distributed when it is
    // saved.
    srh->EcrireImputation(-1, d, {QStringLiteral("RESTO"), QStringLiteral("0DENR"), m("100")});
    srh->ValiderImputations();
    // A change cancelled by the dialog is forgotten.
    srh->DebuterImputations();
    srh->EcrireImputation(-1, d, {QStringLiteral("B2"), QStringLiteral("20"), m("5")});
    srh->AnnulerImputations();
    QString message;
    ASSERT_EQ(srh->Enregistrer(message), TResultatSauvegarde::Enregistre);
    auto relu = ouvrir();
    ASSERT_EQ(relu->ImputationsDe(d).size(), 1u);
    const TLigneImp& i = relu->Imputations()[static_cast<std::size_t>(relu->ImputationsDe(d)[0])];
    EXPECT_EQ(i.v.domaine, QStringLiteral("RESTO"));
    EXPECT_EQ(i.v.activite, QStringLiteral("0DENR"));
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM SRH_IMPUTATIONS"), 1);
}

TEST_F(Srh, AChargeOfZeroHasItsImputationsZeroedAndItsDistributionComplete) {
    Service s(c());
    const int chg = s.Charge("Gaz", 2, "0", 1);
    s.Imputation(chg, 0, "RESTO", "0DENR", "40", 1);
    auto srh = ouvrir();
    // The charge is worth 0 while 40 are distributed on it, and that difference is what makes the
    // distribution incomplete.
    EXPECT_TRUE(srh->ImputationsIncompletes());
    srh->MettreAZeroImputations();
    EXPECT_FALSE(srh->ImputationsIncompletes());
    // Expenses and charges share one key for their imputations: an expense goes by its identifier,
    // a charge by the negative of its own.
    EXPECT_EQ(srh->TotalImputations(-chg), Currency());
}

// ---- failures ----

TEST_F(Srh, AFailedSaveWritesNothingKeepsEveryEntryAndIsLogged) {
    Service s(c());
    auto srh = ouvrir();
    TValeursRecAut v;
    v.libelle = QStringLiteral("Vente");
    v.montant = m("50");
    v.compte = QStringLiteral("7067");
    srh->EcrireLigne(-1, v);
    TValeursRecAut trop = v;
    // The base itself must refuse this label, so the failure happens inside the save. The count of
    // zero below shows that the valid line "Vente" was not left behind by the failed attempt.
    trop.libelle = QString(120, QLatin1Char('x'));  // longer than the column
    srh->EcrireLigne(-1, trop);
    QString message;
    EXPECT_EQ(srh->Enregistrer(message), TResultatSauvegarde::Erreur);
    EXPECT_EQ(message, QStringLiteral("Erreur lors de la sauvegarde du SRH."));
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM SRH_RECETTES"), 0);
    ASSERT_EQ(srh->AutresRecettes().size(), 2u);
    EXPECT_EQ(srh->AutresRecettes()[0].id, -1);  // still new: its identifier of the attempt is forgotten
    // Without the faulty line, the other entry saves.
    ASSERT_TRUE(srh->SupprimerLigne(TTable::RecAut, 1));
    ASSERT_EQ(srh->Enregistrer(message), TResultatSauvegarde::Enregistre);
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM SRH_RECETTES"), 1);
}

// A revenue's shares are bounded by the save whatever sent them: a rate from 0 to 100, an amount
// per unit not negative, the rates together at most 100 (110 % beside -10 % is refused though they
// add up to 100). Nothing is written.
TEST_F(Srh, TheSaveRefusesARateOutsideZeroToHundredOrANegativeShare) {
    const struct {
        const char* cas;
        std::vector<TPart> parts;
        const char* refus;
    } cas[] = {
        {"110 % and -10 %", {TPart::Taux(m("110")), TPart::Taux(m("-10"))},
         "Le taux d'une charge de fonctionnement doit être compris entre 0 et 100 %."},
        {"a negative amount per unit", {TPart::Montant(m("-1")), TPart{}},
         "Le montant d'une charge de fonctionnement doit être positif ou nul."},
        {"60 % and 40.01 %", {TPart::Taux(m("60")), TPart::Taux(m("40.01"))},
         "La somme des Taux des charges de fonctionnement ne peut être supérieur à 100%."},
    };
    for (const auto& k : cas) {
        // The trace names the case in any failure below, since the assertions are the same lines
        // for each pass.
        SCOPED_TRACE(k.cas);
        ViderService(c());
        Service s(c());
        s.Charge("Eau", 1, "0", 1);
        s.Charge("Gaz", 1, "0", 2);
        s.Charge("Crédit nourriture", 0, "0", 99);
        auto srh = ouvrir();
        TValeursRecRat v;
        v.libelle = QStringLiteral("Pensions");
        v.nombre = 1;
        v.prixUnit = m("100");
        v.montant = m("100");
        v.compte = QStringLiteral("7062");
        v.parts = k.parts;
        srh->EcrireLigne(-1, v);
        QString message;
        EXPECT_EQ(srh->Enregistrer(message), TResultatSauvegarde::Erreur);
        // A refused share has its own text, unlike a failure of the base, which gives the general
        // message of the save.
        EXPECT_EQ(message, QString::fromUtf8(k.refus));
        EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM SRH_RECETTES"), 0);
        EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM SRH_RECETTES_CHGFCT"), 0);
    }
}

// ---- two users ----

TEST_F(Srh, TheSecondOfTwoUsersWhoOpenedTheServiceIsToldAndTheFirstsValuesStay) {
    Service s(c());
    Service::Recette r;
    r.type = "A";
    r.libelle = "Vente";
    r.montant = "100";
    r.crednou = "N";
    s.Ajouter(r, 1);
    auto premier = ouvrir();
    // A second program state plays the other workstation, with a data module and a connection of
    // its own.
    ProgramState poste;
    // With two program states alive, the data module of the first user is set as the main one.
    SetDmMain(state->dm.get());
    TdmSRH second(*poste.dm, poste.Context());
    // Both users have loaded the amount 100 before either of them saves; that shared starting
    // point is what makes the second save a conflict.
    second.Charger();
    TValeursRecAut v = premier->AutresRecettes()[0].v;
    v.montant = m("150");
    premier->EcrireLigne(0, v);
    QString message;
    ASSERT_EQ(premier->Enregistrer(message), TResultatSauvegarde::Enregistre);
    TValeursRecAut w = second.AutresRecettes()[0].v;
    w.montant = m("175");
    second.EcrireLigne(0, w);
    EXPECT_EQ(second.Enregistrer(message), TResultatSauvegarde::Concurrence);
    EXPECT_EQ(message, EConcurrence::Texte());
    EXPECT_EQ(second.AutresRecettes()[0].v.montant, m("175"));  // the entries stay
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT MONTANT FROM SRH_RECETTES WHERE DRAVO = 'N'"), m("150"));
    // Interleaved: the other user's save commits between this save's start and its locking read.
    auto troisieme = ouvrir();
    bool fait = false;
    // The hook runs in the middle of the save and lets the other user load 150, write 200 and
    // commit. `fait` is raised before that nested save, so that a second call of the hook does
    // nothing.
    troisieme->SetSondeSauvegarde([&] {
        if (fait) return;
        fait = true;
        TdmSRH autre(*poste.dm, poste.Context());
        autre.Charger();
        TValeursRecAut x = autre.AutresRecettes()[0].v;
        x.montant = m("200");
        autre.EcrireLigne(0, x);
        QString m2;
        // An ASSERT here leaves only the lambda, not the test, and it needs a lambda that returns
        // nothing.
        ASSERT_EQ(autre.Enregistrer(m2), TResultatSauvegarde::Enregistre) << m2.toStdString();
    });
    TValeursRecAut y = troisieme->AutresRecettes()[0].v;
    y.montant = m("999");
    troisieme->EcrireLigne(0, y);
    // The 999 is refused because the line changed after it was loaded, and the 200 of the other
    // user stays in the base.
    EXPECT_EQ(troisieme->Enregistrer(message), TResultatSauvegarde::Concurrence);
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT MONTANT FROM SRH_RECETTES WHERE DRAVO = 'N'"), m("200"));
    ExpectBooksBalanced(c());
}

// ---- a budget received through the reception ----

TEST_F(Srh, ABudgetReceivedThroughTheReceptionLoadsEachLineBesideItsBudgetCopy) {
    // The tables refer to one another, so the key checks are off while they are emptied in this
    // order, and on again before the reception writes its rows.
    c().Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"LIGNES_OPERATIONS", "OPERATIONS_DBM", "OPERATIONS", "OPERATIONS_BI", "IMPUTATIONS", "SERVICES",
                          "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES", "COMPTES_REFERENCES", "BUDGETS_ANNEXES",
                          "NOMENCLATURES_VERSIONS", "NOMENCLATURES_MARCHES", "VERSIONS_EPCP", "RUBRIQUES_MARCHES",
                          "PROCEDURES_ACHATS", "PROCEDURES_ACHATS_REFERENCES", "PROCEDURES_CATEGORIES"})
        c().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c().Execute("SET FOREIGN_KEY_CHECKS = 1");
    // IGNORE leaves a row that is already there untouched; the UPDATE that follows sets the
    // reference on it in either case.
    c().Execute("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2024)");
    c().Execute("UPDATE CONSTANTES SET NOMENCLATURE_REFERENCE = 'N'");
    QTemporaryDir racine;
    reception_test::Archive a;
    a.montantSrh = QStringLiteral("100");
    a.imputationsCharges = true;
    const QString dossier = racine.filePath(QStringLiteral("arrivee"));
    QDir().mkpath(dossier);
    reception_test::Construire(a, racine.filePath(QStringLiteral("tables")),
                               QDir(dossier).filePath(pilvo::budget_reception::NomArchive(kEtab, 2024, false)));
    pilvo::budget_reception::TdmAssistRecepPrepaBud r(*state->dm, state->Context(), racine.filePath(QStringLiteral("travail")));
    ASSERT_TRUE(r.CtrlReceptAutorise(dossier));
    // The last message told is added to the failure, since the reception gives its reason in a
    // dialog and returns only a yes or no.
    ASSERT_TRUE(r.Receptionner()) << messages.Last().text.toStdString();
    auto srh = ouvrir();
    ASSERT_EQ(srh->RecettesRationnaires().size(), 1u);
    const TLigneRecRat& p = srh->RecettesRationnaires()[0];
    ASSERT_TRUE(p.b.has_value());
    EXPECT_EQ(p.v.typeRecette, QStringLiteral("E"));
    EXPECT_EQ(p.b->libelle, p.v.libelle);
    EXPECT_EQ(p.b->parts, p.v.parts);
    ASSERT_EQ(srh->ListeCharges().size(), 1u);  // "Eau", shared by rate or amount
    EXPECT_EQ(p.v.parts[0], TPart::Montant(m("100")));
    ASSERT_EQ(srh->AutresDepenses().size(), 1u);
    ASSERT_TRUE(srh->AutresDepenses()[0].b.has_value());
    // An imputation without its copy would show a pairing lost in the reception, whether it
    // belongs to a charge or to an expense.
    for (const TLigneImp& i : srh->Imputations()) EXPECT_TRUE(i.b.has_value());
    EXPECT_FALSE(srh->PeutSupprimer(TTable::RecRat, 0));
    // The executory budget received while the window is open: its save cannot overwrite what came.
    reception_test::Archive e;
    e.serviceInconnu = false;
    e.montantSrh = QStringLiteral("250.25");
    const QString dossierE = racine.filePath(QStringLiteral("arriveeE"));
    QDir().mkpath(dossierE);
    reception_test::Construire(e, racine.filePath(QStringLiteral("tablesE")),
                               QDir(dossierE).filePath(pilvo::budget_reception::NomArchive(kEtab, 2024, true)));
    pilvo::budget_reception::TdmAssistRecepPrepaBud r2(*state->dm, state->Context(), racine.filePath(QStringLiteral("travailE")));
    ASSERT_TRUE(r2.CtrlReceptAutorise(dossierE));
    ASSERT_TRUE(r2.Receptionner()) << messages.Last().text.toStdString();
    QString message;
    // `srh` was loaded with the first budget, at 100, and the second reception has since replaced
    // the lines under it. Its save must see this even though nothing was typed in it.
    EXPECT_EQ(srh->Enregistrer(message), TResultatSauvegarde::Concurrence);
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT MONTANT FROM SRH_RECETTES WHERE DRAVO = 'N'"), m("250.25"));
}

}  // namespace
