// Re-imputations of printed mandate and revenue lines: the checks of their lines, the budgetary flag,
// the budget lines opened on the fly, the validation runs and what they move, the list, and two users
// on one source line or one run. Every scenario ends with the books check.
#include <gtest/gtest.h>

#include <thread>

#include "pilvo/corrections/reimputations/reimputations.h"
#include "pilvo/corrections/reversements/reversements.h"
#include "pilvo/corrections/reversements/tests/corrections_fixture.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/shell/main_services.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::reimputations;
using namespace qor::pilvo::corrections_test;

namespace {

// A receiving line on an existing budget line, read from the base.
TLigneRecue Sur(int imputation, const char* montant) {
    // Service and account are inner joins, domain and activity left joins, so a budget line that
    // has neither domain nor activity still comes back. The imputation has to exist in the base,
    // as the fields are read straight after the query.
    auto q = db::OpenStatement(Base(),
                               QStringLiteral("SELECT I.SERVICE_ID, SR.CODE, I.DOMAINE_ID, D.CODE, I.ACTIVITE_ID, A.CODE, I.COMPTE_ID, "
                                              "CR.NUMERO FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                              "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                                              "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR "
                                              "ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID LEFT JOIN DOMAINES D ON "
                                              "D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                                              "WHERE I.IMPUTATION_ID = :I"),
                               {{QStringLiteral("I"), imputation}});
    TLigneRecue l;
    // A null id becomes -1, which marks a budget line without that domain or activity; the
    // matching code is read separately as text.
    auto i = [&](int k) { return q->Fields(k).IsNull() ? -1 : q->Fields(k).AsInteger(); };
    l.imputationId = imputation;
    l.serviceId = i(0);
    l.codeService = q->Fields(1).AsString();
    l.domaineId = i(2);
    l.codeDomaine = q->Fields(3).AsString();
    l.activiteId = i(4);
    l.codeActivite = q->Fields(5).AsString();
    l.compte = i(6);
    l.numeroCompte = q->Fields(7).AsString();
    // The montant is given as text and turned into money by M, so a case such as 40.01 is stated
    // to the cent.
    l.montant = M(montant);
    return l;
}

// Gives each scenario its own documents, one program state and two modules on that state's
// connection. The reversements module is there because it tells how much of a mandate line is
// still free, an amount that re-imputations also use up.
class Reimputations : public ::testing::Test {
  protected:
    // The documents are created before the program state is opened and before either module is
    // built on it.
    void SetUp() override {
        CreerDocuments();
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmReimputations>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
        rev = std::make_unique<reversements::TdmReversements>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    }
    // Reverse order of SetUp: both modules were built on *state->dm, so they have to go before the
    // state that owns it.
    void TearDown() override {
        rev.reset();
        dm.reset();
        state.reset();
    }
    // Builds an entry on a mandate line. The offered amount is asked of the base at the time of
    // the call, so an entry built after a validation already sees the reduced amount, down to 0
    // for a line wholly re-imputed.
    TSaisieReimputation Mandat(std::int64_t ligne, std::vector<TLigneRecue> lignes) {
        TSaisieReimputation s;
        s.type = trMandat;
        s.sourceId = ligne;
        s.montantOffert = rev->MontantReversable(ligne);
        s.lignes = std::move(lignes);
        return s;
    }
    TSaisieReimputation Recette(std::int64_t ligne, std::vector<TLigneRecue> lignes) {
        TSaisieReimputation s;
        s.type = trRecette;
        s.sourceId = ligne;
        s.cleOrdre = QStringLiteral("610-1");
        s.montantOffert = dm->MontantAReimputerRecette(ligne);
        s.lignes = std::move(lignes);
        return s;
    }
    // Reads the source line as the base holds it now, with D for a mandate and R for a revenue. A
    // failed read is reported by EXPECT and not ASSERT, because ASSERT cannot be used in a
    // function that returns a value.
    TLigneReimputation Source(const TSaisieReimputation& s) {
        TLigneReimputation l;
        EXPECT_TRUE(dm->FillLigneReimputation(l, s.sourceId, s.type == trMandat ? QStringLiteral("D") : QStringLiteral("R")));
        return l;
    }
    // Saves as a creation: 0 as first argument and an empty listed row. The scenario on validated
    // rows passes 1 and a filled row to go through the modification path instead. ControlerSaisie
    // is not called here, so a scenario that wants the checks runs them itself.
    TResultat Creer(const TSaisieReimputation& s) { return dm->Enregistrer(0, s, Source(s), TReimputationListee{}); }
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmReimputations> dm;
    std::unique_ptr<reversements::TdmReversements> rev;
};

TEST_F(Reimputations, TheLinesDecideTheBudgetaryFlagAndTheAmountBoundsThem) {
    struct Cas {
        const char* nom;
        std::vector<TLigneRecue> lignes;
        const char* message;     // the check's or the save's refusal; empty when saved
        const char* budgetaire;  // when saved
    };
    // The receiving lines are read from the base while the table is built, before the first case
    // runs, so no case can influence the lines of a later one.
    const std::vector<Cas> cas{
        {"same service and account, two domains", {Sur(2, "60"), Sur(3, "40")}, "", "O"},
        {"another account", {Sur(5, "100")}, "", "N"},
        {"one cent too much", {Sur(2, "60"), Sur(3, "40.01")}, "Dépassement du montant à réimputer.", ""},
        {"same as the source", {Sur(1, "10")}, "Vous ne pouvez pas réimputer sur les mêmes infos que la ligne d'origine", ""},
        {"twin lines", {Sur(2, "10"), Sur(2, "20")}, "Cette ligne d'imputation existe déjà", ""},
        {"no line", {}, "Vous devez préciser au moins une ligne de réimputation", ""},
        {"no amount", {Sur(2, "0")}, "Le montant doit être strictement positif", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const TSaisieReimputation s = Mandat(7001, c.lignes);
        // The check comes first, as on a real entry, and the save is tried when it has nothing to
        // say. The message compared below is therefore the first refusal met, or empty when the
        // entry was saved.
        QString message = dm->ControlerSaisie(s, Source(s));
        TResultat r;
        if (message.isEmpty()) {
            r = Creer(s);
            message = r.message;
        }
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        if (r.issue == Issue::Sauvee) {
            EXPECT_EQ(dm->GetBudgetaire(r.id), QString::fromLatin1(c.budgetaire));
            // Nothing moves while it is pending.
            EXPECT_EQ(Compteur("CHARGES_BRUTES", 1), "170.00");
            qor::testing::ExpectBooksBalanced(Base());
            ASSERT_EQ(dm->Supprimer(r.id).issue, Issue::Sauvee);
        }
    }
    // Refused and deleted entries leave no header. The second count matters as much: receiving
    // lines are stored in the same table as the source lines, told apart by REIMPUTATION_ID, so a
    // forgotten one would make it five or more.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REIMPUTATIONS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS"), 4);
}

// Follows three pending re-imputations through a run, a second run, a certificate and two
// rejections, checking after each step the charges of the budget lines and what remains free on
// the source lines.
TEST_F(Reimputations, AValidationRunNumbersThePendingOnesOnceAndMovesTheCharges) {
    const TResultat a = Creer(Mandat(7001, {Sur(2, "60"), Sur(3, "40")}));
    const TResultat b = Creer(Mandat(7021, {Sur(4, "40")}));  // VS: not budgetary, left to its certificate
    const TResultat c = Creer(Mandat(7011, {Sur(3, "30")}));
    ASSERT_EQ(a.issue, Issue::Sauvee) << a.message.toStdString();
    ASSERT_EQ(b.issue, Issue::Sauvee);
    ASSERT_EQ(c.issue, Issue::Sauvee);
    MainServices services(*state->dm, state->Context());
    EXPECT_EQ(services.GetMaxNumeroReimputation(), 0);
    // Three are pending but two are opened: the one from 7021 is not budgetary and a run leaves it
    // alone.
    EXPECT_EQ(services.OuvrirReimputationsSansNumero().size(), 2u);
    EXPECT_EQ(services.ValiderReimputations(), 2);
    // Both rows carry number 1: a run gives one number to all it validates, not one per row.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REIMPUTATIONS WHERE NUMERO = 1 AND DATE_VALIDATION = '2024-03-15'"), 2);
    // The charges moved once, from the source's budget line to the receiving ones.
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 1), "40.00");  // 170.00 less 100.00 and 30.00
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 2), "110.00");
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 3), "70.00");
    EXPECT_EQ(Monnaie("SELECT MONTANT_REIMPUTE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = 7001"), M("100"));
    // What was re-imputed can no longer be reversed: the two modules draw on one amount, here
    // 100.00 less 100.00.
    EXPECT_EQ(rev->MontantReversable(7001), M("0"));
    qor::testing::ExpectBooksBalanced(Base());
    // A validated one is frozen: neither modified nor deleted.
    TReimputationListee listee;
    listee.id = a.id;
    EXPECT_EQ(dm->InfosReimputationCouranteInchangees(listee), 3);
    // The line is used up by now, so this entry offers 0 and asks for 10. The expected refusal is
    // still the one about validation, which therefore has to be told ahead of any remark on the
    // amount.
    const TSaisieReimputation m = Mandat(7001, {Sur(2, "10")});
    EXPECT_EQ(dm->Enregistrer(1, m, Source(m), listee).message, textes::Validee());
    EXPECT_EQ(dm->Supprimer(a.id).message, textes::ValideeSuppression());
    // Validating it again raises nothing; the next run continues the numbers.
    services.ValiderReimputation(a.id, 7);
    // Still 100.00 and not 200.00: the repeated call found a row that already had its number and
    // added nothing to the source line.
    EXPECT_EQ(Monnaie("SELECT MONTANT_REIMPUTE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = 7001"), M("100"));
    const TResultat d = Creer(Mandat(7002, {Sur(3, "50")}));
    ASSERT_EQ(d.issue, Issue::Sauvee);
    EXPECT_EQ(services.ValiderReimputations(), 1);
    // 2 also proves that the 7 passed above was not written. Had it replaced the number of the
    // first row, the highest number would be 7 and this run would have given 8.
    EXPECT_EQ(Entier("SELECT NUMERO FROM REIMPUTATIONS WHERE REIMPUTATION_ID = :R", {{QStringLiteral("R"), static_cast<long long>(d.id)}}),
              2);
    // The certificate moves the non-budgetary one's charges; its rejection gives them back.
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 4), "0.00");
    Sql("INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES (1, '0750001A', 1)");
    // The certificate is set by a plain UPDATE, with no module method called, so the move checked
    // next has to come from the base itself. The same holds for the rejections below.
    db::Run(Base(), QStringLiteral("UPDATE REIMPUTATIONS SET CERTIFICAT_REIMPUTATION_ID = 1 WHERE REIMPUTATION_ID = :R"),
            {{QStringLiteral("R"), static_cast<long long>(b.id)}});
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 4), "40.00");
    EXPECT_EQ(rev->MontantReversable(7021), M("0"));
    qor::testing::ExpectBooksBalanced(Base());
    db::Run(Base(), QStringLiteral("UPDATE REIMPUTATIONS SET REJET_ID = 9 WHERE REIMPUTATION_ID = :R"),
            {{QStringLiteral("R"), static_cast<long long>(b.id)}});
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 4), "0.00");
    // The rejection frees the source line as well: its 40.00 can be re-imputed or reversed again.
    EXPECT_EQ(rev->MontantReversable(7021), M("40"));
    qor::testing::ExpectBooksBalanced(Base());
    // A validated one the accountant rejects with its mandate gives back too.
    db::Run(Base(), QStringLiteral("UPDATE REIMPUTATIONS SET REJET_ID = 9 WHERE REIMPUTATION_ID = :R"),
            {{QStringLiteral("R"), static_cast<long long>(a.id)}});
    // 40.00 plus the 100.00 given back. The 30.00 that left with the re-imputation of 7011 stays
    // moved, as that one was not rejected.
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 1), "140.00");
    EXPECT_EQ(rev->MontantReversable(7001), M("100"));
    qor::testing::ExpectBooksBalanced(Base());
}

// Walks the choices a user goes through for a revenue, slip, then order, then line, and saves onto
// a service and account that the establishment does not have yet for revenues.
TEST_F(Reimputations, ARevenueLineOpensTheServiceAccountAndBudgetLineItNeeds) {
    // Adds the account to the reference list alone. No COMPTES row is created for the
    // establishment, so the save has to do it.
    Sql("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES (7068, '7068', 'Autres', 'R')");
    EXPECT_EQ(dm->RemplirComboBordereaux().size(), 1u);
    const auto ordres = dm->RemplirComboOrdres(510);
    ASSERT_EQ(ordres.size(), 2u);
    EXPECT_EQ(ordres[0].texte, "n° 4 : AP - 7067");
    EXPECT_EQ(ordres[0].cle, "610-1");
    EXPECT_EQ(ordres[1].cle, "610-2");
    const auto lignes = dm->RemplirComboRecettes(QStringLiteral("610-1"));
    ASSERT_EQ(lignes.size(), 1u);
    // The text keeps the places of the missing domain and activity, hence the blanks between the
    // dashes. The amount in brackets is what can still be re-imputed.
    EXPECT_EQ(lignes[0].texte, "AP -  -  - 7067 (120.00)");
    EXPECT_EQ(dm->GetDebiteur(8001), "MARTIN");
    // A line on VS 7068: neither the revenue service, the account nor the budget line exists yet.
    TLigneRecue l;
    l.codeService = QStringLiteral("VS");
    // As the establishment has no account row yet, compte carries the COMPTE_REFERENCE_ID inserted
    // above, where Sur fills it with a COMPTE_ID. Neither imputationId nor serviceId is filled,
    // which leaves both to be found or opened by the save.
    l.compte = 7068;
    l.numeroCompte = QStringLiteral("7068");
    l.montant = M("20");
    // 20 and 100 together take the whole 120.00 of the line. One receiving line on another service
    // is enough for the flag N checked below.
    const TResultat r = Creer(Recette(8001, {l, Sur(12, "100")}));
    ASSERT_EQ(r.issue, Issue::Sauvee) << r.message.toStdString();
    EXPECT_EQ(dm->GetBudgetaire(r.id), "N");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM SERVICES WHERE SERVICE_REFERENCE_ID = 2 AND UTILISATION = 'R'"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES WHERE COMPTE_REFERENCE_ID = 7068 AND ETABLISSEMENT_ID = '0750001A'"), 1);
    // The opened budget line is valid and has null domain and activity, because the receiving line
    // named neither.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN COMPTES C "
                     "ON C.COMPTE_ID = I.COMPTE_ID WHERE S.SERVICE_REFERENCE_ID = 2 AND C.COMPTE_REFERENCE_ID = 7068 "
                     "AND I.VALIDE = 'O' AND I.DOMAINE_ID IS NULL AND I.ACTIVITE_ID IS NULL"),
              1);
    // The source is held: no second re-imputation, no reduction.
    EXPECT_FALSE(dm->RecetteEstUtilisable(8001, -1, QStringLiteral("610-1"), -1));
    EXPECT_TRUE(dm->RemplirComboRecettes(QStringLiteral("610-1")).empty());
    // Certified, its revenues move and the line's reducible amount goes down by what it moved.
    Sql("INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES (1, '0750001A', 1)");
    // No WHERE clause is needed, as this scenario has a single re-imputation.
    Sql("UPDATE REIMPUTATIONS SET CERTIFICAT_REIMPUTATION_ID = 1");
    EXPECT_EQ(Compteur("RECETTES_BRUTES", 11), "80.00");
    EXPECT_EQ(Compteur("RECETTES_BRUTES", 12), "100.00");
    EXPECT_EQ(dm->MontantAReimputerRecette(8001), M("0"));
    qor::testing::ExpectBooksBalanced(Base());
}

// A write that cannot be done is told as itself, not as another user's change, and nothing stays.
TEST_F(Reimputations, ARealFailureIsToldAsItself) {
    TLigneRecue l;
    l.codeService = QStringLiteral("XX");  // no service of that code in the establishment
    l.compte = 3;
    l.imputationId = -1;
    l.numeroCompte = QStringLiteral("7067");
    l.montant = M("10");
    TSaisieReimputation s = Recette(8001, {l});
    const TResultat r = Creer(s);
    // Epuisee, not Refusee: the scenarios with two users expect Refusee when the line was taken or
    // validated by somebody else, and a caller has to be able to tell the two apart.
    EXPECT_EQ(r.issue, Issue::Epuisee);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Détermination de ServiceId impossible"))) << r.message.toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REIMPUTATIONS"), 0);
}

TEST_F(Reimputations, AnExternalInvoiceLineTakesOneWholeLineOnItsServiceAndAccount) {
    TSaisieReimputation s = Recette(8002, {Sur(12, "80")});
    s.cleOrdre = QStringLiteral("610-2");
    EXPECT_EQ(dm->ControlerSaisie(s, Source(s)), "");
    TSaisieReimputation partiel = s;
    // 79 is below the offered 80, so the ceiling on the amount would let it through; the rule on
    // external invoices is what refuses it.
    partiel.lignes[0].montant = M("79");
    EXPECT_EQ(dm->ControlerSaisie(partiel, Source(partiel)), textes::RecetteExterneUneLigne());
    const TResultat r = Creer(s);
    ASSERT_EQ(r.issue, Issue::Sauvee) << r.message.toStdString();
    EXPECT_EQ(dm->GetBudgetaire(r.id), "O");
    // The receiving line carries the invoice's id, so the link to the external invoice is not lost
    // when the revenue changes budget line.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_IMPUTATIONS WHERE REIMPUTATION_ID IS NOT NULL AND FACTURE_EXT_ID = 720"), 1);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Reimputations, TheListShowsThePendingOnesWithinTheRestrictionsAndSoDoesThePrint) {
    ASSERT_EQ(Creer(Mandat(7001, {Sur(2, "60"), Sur(3, "40")})).issue, Issue::Sauvee);
    ASSERT_EQ(Creer(Mandat(7021, {Sur(4, "40")})).issue, Issue::Sauvee);
    ASSERT_EQ(Creer(Recette(8001, {Sur(12, "100")})).issue, Issue::Sauvee);
    const auto tout = dm->Liste(0, QString(), 0, 0);
    ASSERT_EQ(tout.size(), 3u);
    EXPECT_EQ(tout[0].type, trMandat);
    // One list row per re-imputation, with its receiving lines summed: 60 and 40 give 100.
    // Mandates come before revenues.
    EXPECT_EQ(tout[0].somme, M("100"));
    EXPECT_EQ(tout[2].type, trRecette);
    EXPECT_EQ(dm->Liste(0, QString(), 2, 0).size(), 1u);
    EXPECT_EQ(dm->Liste(4, QStringLiteral("6068"), 1, 0).size(), 2u);
    const auto valeurs = dm->RemplirValeursSelection(1);
    ASSERT_EQ(valeurs.size(), 1u);
    EXPECT_EQ(valeurs[0].second, "AP - Activités pédagogiques");
    // One print row per receiving line, with both lines' codes.
    const auto edition = dm->Edition(0, QString(), 0, 0);
    // Two rows for 7001, which has two receiving lines, and one for each of the others.
    ASSERT_EQ(edition.size(), 4u);
    QStringList domaines;
    for (const auto& e : edition) domaines << e.domaine + "/" + e.domaineRecu;
    // Sorted so that the comparison does not depend on the order of the print. The entry with
    // nothing before the slash is the revenue line, whose source has no domain.
    domaines.sort();
    EXPECT_EQ(domaines, (QStringList{"/PEDA", "PEDA/PEDA", "PEDA/PEDA", "PEDA/SCIE"}));
    // A user restricted to VS sees none of them: the one onto VS starts from an AP line.
    Sql("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 2)");
    TdmReimputations restreint(*state->dm, state->Context(), TRestrictionsUtilisateur{7, 0, 0});
    EXPECT_TRUE(restreint.Liste(0, QString(), 0, 0).empty());
    EXPECT_TRUE(restreint.Edition(0, QString(), 0, 0).empty());
    qor::testing::ExpectBooksBalanced(Base());
}

// The first user's save is played by hand and stopped before its commit, so that the second user's
// real save is certain to meet the lock. 60 and 30 would fit together in the 100.00 of the line:
// the second is refused because the line is taken, not because of the amount.
TEST_F(Reimputations, TwoUsersTakingOneLineKeepOnlyTheFirst) {
    qor::testing::ProgramState autre;
    TdmReimputations dmAutre(*autre.dm, autre.Context(), TRestrictionsUtilisateur{});
    const TSaisieReimputation a = Mandat(7001, {Sur(2, "60")}), b = Mandat(7001, {Sur(3, "30")});
    // Read before either save, so the second user works from a source line that still looked free.
    const TLigneReimputation source = Source(a);
    state->dm->StartTrans(true);
    ASSERT_TRUE(db::Exists(state->dm->MyConnection(),
                           "SELECT 1 FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = 7001 FOR UPDATE"));
    const std::int64_t id = dm->AjouterReimputation(7001, -1);
    dm->AjouterLignesMandat(id, 7001, a.lignes);
    TResultat second;
    // The save runs on its own thread because it blocks on the row locked above. Its result is
    // written there and read after join, so the two threads never touch it together.
    std::thread t([&] { second = dmAutre.Enregistrer(0, b, source, TReimputationListee{}); });
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // Waits, on a third connection, until the other session is seen blocked on its locking query.
    // It has to be EXPECT: an ASSERT would leave the function with the thread still joinable, and
    // destroying such a std::thread ends the program.
    EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                             QStringLiteral("SELECT 1 FROM LIQUIDATIONS_IMPUTATIONS%")));
    // The commit has to precede join, since the thread cannot finish while this transaction holds
    // the row.
    state->dm->CommitTrans();
    t.join();
    EXPECT_EQ(second.issue, Issue::Refusee);
    EXPECT_EQ(second.message, textes::MandatReserve());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REIMPUTATIONS"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS WHERE REIMPUTATION_ID IS NOT NULL"), 1);
    qor::testing::ExpectBooksBalanced(Base());
}

// The lock is on the establishment row, not on the re-imputations: it makes whole runs follow one
// another, so the second looks for the highest number and the pending rows after the first has
// committed.
TEST_F(Reimputations, TwoValidationRunsNeverShareANumberNorValidateARowTwice) {
    ASSERT_EQ(Creer(Mandat(7001, {Sur(2, "60")})).issue, Issue::Sauvee);
    qor::testing::ProgramState autre;
    MainServices services(*state->dm, state->Context()), servicesAutre(*autre.dm, autre.Context());
    // The first run holds the establishment; the second waits, then finds nothing left to validate.
    state->dm->StartTrans(true);
    ASSERT_TRUE(db::Exists(state->dm->MyConnection(), "SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A' FOR UPDATE"));
    const int numero = services.GetMaxNumeroReimputation() + 1;
    // The steps of a run done one by one, so that the transaction can be held open between the
    // validation and the commit.
    for (std::int64_t id : services.OuvrirReimputationsSansNumero()) services.ValiderReimputation(id, numero);
    // Starts at -1 so that the 0 expected below can come from nothing but the run's own return.
    int secondes = -1;
    std::thread t([&] { secondes = servicesAutre.ValiderReimputations(); });
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                             QStringLiteral("SELECT 1 FROM ETABLISSEMENTS%")));
    state->dm->CommitTrans();
    t.join();
    EXPECT_EQ(secondes, 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REIMPUTATIONS WHERE NUMERO = 1"), 1);
    // 60.00 and not 120.00: the amount was added to the source line once.
    EXPECT_EQ(Monnaie("SELECT MONTANT_REIMPUTE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = 7001"), M("60"));
    ASSERT_EQ(Creer(Mandat(7002, {Sur(3, "10")})).issue, Issue::Sauvee);
    // Run by the session that had waited, to show that it now sees the number committed by the
    // other one and goes on with 2.
    EXPECT_EQ(servicesAutre.ValiderReimputations(), 1);
    EXPECT_EQ(Entier("SELECT MAX(NUMERO) FROM REIMPUTATIONS"), 2);
    qor::testing::ExpectBooksBalanced(Base());
}

// The row was pending when this user created it and is validated on another connection afterwards.
// The deletion has to go by the row's present state in the base and leave its receiving line in
// place.
TEST_F(Reimputations, DeletingWhatAnotherUserValidatedIsRefused) {
    const TResultat r = Creer(Mandat(7001, {Sur(2, "60")}));
    ASSERT_EQ(r.issue, Issue::Sauvee);
    qor::testing::ProgramState autre;
    MainServices(*autre.dm, autre.Context()).ValiderReimputations();
    const TResultat d = dm->Supprimer(r.id);
    EXPECT_EQ(d.issue, Issue::Refusee);
    EXPECT_EQ(d.message, textes::ValideeSuppression());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS WHERE REIMPUTATION_ID IS NOT NULL"), 1);
    qor::testing::ExpectBooksBalanced(Base());
}

}  // namespace
