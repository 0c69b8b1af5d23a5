// Internal revenues on a small budget: the checks of an entry, the saves and the counters they move,
// a line opened on the fly, a revenue ordered meanwhile, the visibility and selections of the list.
#include <gtest/gtest.h>

#include "pilvo/revenues/internal_revenues.h"
#include "pilvo/revenues/tests/revenues_fixture.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::revenues;
using namespace qor::pilvo::revenues::testing;

namespace {

// One imputation line in shorthand, filled by position: {11, "AP", 21, 1, "7067", "40.00"} is
// service 11 with code AP, domain 21, account 1 numbered 7067, for 40.00. The order of the fields
// therefore matters to every table below.
struct Ligne {
    int service;  // -1: only the code is known
    const char* code;
    int domaine;
    int compte;  // an establishment account or an account reference
    const char* numero;
    const char* montant;
    // Last and defaulted to -1, so the short initialisers can leave it out; -1 also marks an
    // absent domain, and both mean "none" rather than a real id.
    int activite = -1;
};

// Each test gets a fresh budget and its own module, so counters start from the same state and ids
// or amounts saved by one test never reach another.
class Recettes : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerBudgetRecettes();
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmRecettes>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    }
    // The module was built on the program state's data module, so it goes first; resetting the
    // state before it would leave the module on a destroyed object.
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // Turns the shorthand into the list that the checks and the saves take. The caller owns the
    // result, and an empty vector gives an empty list, which the "amount zero" case relies on.
    std::unique_ptr<budget::TImputationList> Lignes(const std::vector<Ligne>& lignes) {
        auto l = std::make_unique<budget::TImputationList>(state->dm->MyConnection());
        for (const Ligne& x : lignes) {
            // Taken by reference: the line already belongs to the list and is filled in place, so
            // a copy here would leave the list with blank lines.
            budget::TUneLigneImputation& n = l->AddLigne();
            n.SetServiceId(x.service);
            n.codeService = QString::fromLatin1(x.code);
            n.SetDomaineId(x.domaine);
            // Only domains 21 and 22 have a code here; -1 leaves it null. The code has to be
            // filled as well as the id, because the refusal of a zero line quotes it ("AP - D1 -
            // - 7067").
            n.codeDomaine = x.domaine == 21 ? QStringLiteral("D1") : x.domaine == 22 ? QStringLiteral("D2") : QString();
            n.SetActiviteId(x.activite);
            n.compteId = x.compte;
            n.codeCompte = QString::fromLatin1(x.numero);
            n.SetMontant(M(x.montant));
        }
        return l;
    }
    // A complete entry, with only the amount and the debtor left to the caller, so that a refusal
    // comes from what the test changed and not from a forgotten field.
    TSaisieRecette Saisie(const char* montant, const char* debiteur = "DUPONT") {
        TSaisieRecette s;
        s.debiteur = QString::fromUtf8(debiteur);
        s.reference = QStringLiteral("Location");
        s.commentaire = QStringLiteral("note");
        s.montant = M(montant);
        s.nbPieces = 2;
        return s;
    }
    // Saves a new revenue: mode 0 with id -1, where a modification passes 1 and the existing id.
    // The amount must equal the total of the lines or the save is refused.
    std::int64_t Creer(const char* montant, const std::vector<Ligne>& lignes, const char* debiteur = "DUPONT") {
        const TResultatEnregistrement r = dm->Enregistrer(0, -1, Saisie(montant, debiteur), *Lignes(lignes));
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value; after a failed save the test goes on with whatever id came back.
        EXPECT_EQ(r.issue, IssueEnregistrement::Sauvee) << r.message.toStdString();
        return r.recetteId;
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmRecettes> dm;
};

// The check is called on the class itself and returns its message, empty when the entry is
// accepted; the fixture is still needed because the lists are built on a connection.
TEST_F(Recettes, TheEntryCheckRefusesWhatCannotBeSaved) {
    struct Cas {
        const char* nom;
        const char* debiteur;
        const char* montant;
        const char* reference;
        std::vector<Ligne> lignes;
        const char* message;
    };
    const std::vector<Cas> cas = {
        {"100 split 60/40", "DUPONT", "100.00", "R", {{11, "AP", -1, 1, "7067", "60.00"}, {11, "AP", 21, 1, "7067", "40.00"}},
         ""},
        {"60/30 for 100", "DUPONT", "100.00", "R", {{11, "AP", -1, 1, "7067", "60.00"}, {11, "AP", 21, 1, "7067", "30.00"}},
         "Le total des imputations est différent du montant de la recette."},
        {"no debtor", "  ", "10.00", "R", {{11, "AP", -1, 1, "7067", "10.00"}}, "La saisie du débiteur est obligatoire."},
        {"amount zero", "DUPONT", "0", "R", {}, "Le montant de la recette doit être strictement positif."},
        {"no reference", "DUPONT", "10.00", " ", {{11, "AP", -1, 1, "7067", "10.00"}}, "Vous devez préciser une référence."},
        {"a line at zero", "DUPONT", "10.00", "R", {{11, "AP", -1, 1, "7067", "10.00"}, {11, "AP", 21, 1, "7067", "0"}},
         "Le montant de la ligne d'imputation AP - D1 -  - 7067 est nulle."},
        {"the same line twice", "DUPONT", "10.00", "R",
         {{11, "AP", -1, 1, "7067", "5.00"}, {11, "AP", -1, 1, "7067", "5.00"}}, "Cette ligne d'imputation existe déjà"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TSaisieRecette s = Saisie(c.montant, c.debiteur);
        s.reference = QString::fromLatin1(c.reference);
        // The temporary list lives until the end of the whole expression, so dereferencing it
        // inside the call is valid; a reference to it must not be kept for a later statement.
        EXPECT_EQ(TdmRecettes::ControlerSaisie(s, *Lignes(c.lignes)), QString::fromUtf8(c.message));
    }
}

TEST_F(Recettes, SavesModifiesAndDeletesMovingTheCounters) {
    const std::int64_t id = Creer("100.00", {{11, "AP", -1, 1, "7067", "60.00"}, {11, "AP", 21, 1, "7067", "40.00"}});
    EXPECT_EQ(EnCours(1), QStringLiteral("60.00"));
    EXPECT_EQ(EnCours(2), QStringLiteral("40.00"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_SAISIES WHERE RECETTE_SAISIE_ID = :I AND NUMERO > :I2 "
                     "AND DATE_SAISIE = '2024-03-15' AND DEBITEUR = 'DUPONT'",
                     {{"I", id}, {"I2", id}}),
              1);

    // The reloaded lines carry their budget lines and amounts.
    budget::TImputationList chargees(state->dm->MyConnection());
    EXPECT_EQ(dm->ChargerLignesImputationRecette(id, chargees), 2);
    EXPECT_EQ(chargees.GetTotal(), M("100.00"));
    EXPECT_EQ(chargees.GetLigne(0).ImputationId(), 1);
    EXPECT_EQ(chargees.GetLigne(1).DomaineId(), 21);

    // Modified onto another service: the old lines give back, the new one counts; new line ids.
    const std::int64_t ancienne = Entier("SELECT MIN(RECETTE_IMPUTATION_ID) FROM RECETTES_IMPUTATIONS");
    state->dm->StartTrans(true);
    state->dm->Rollback();
    dm->PreparerListe(srTout, QString(), {}, orDebiteur);  // the list opens it in its dialog
    dm->Positionner(id);
    // 0 means the row read by the list still matches the database; the modification is only tried
    // from that state.
    ASSERT_EQ(dm->InfosRecetteCourantInchangees(), 0);
    const TResultatEnregistrement m = dm->Enregistrer(1, id, Saisie("120.00"), *Lignes({{12, "VS", -1, 1, "7067", "120.00"}}));
    ASSERT_EQ(m.issue, IssueEnregistrement::Sauvee) << m.message.toStdString();
    EXPECT_EQ(EnCours(1), QStringLiteral("0.00"));
    EXPECT_EQ(EnCours(2), QStringLiteral("0.00"));
    EXPECT_EQ(EnCours(4), QStringLiteral("120.00"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_IMPUTATIONS WHERE RECETTE_IMPUTATION_ID = :A", {{"A", ancienne}}), 0);

    // Deleted: the counter back to zero, and the emptied lines cleaned (line 1 keeps its budget).
    const TResultatEnregistrement s = dm->Supprimer(id);
    ASSERT_EQ(s.issue, IssueEnregistrement::Sauvee) << s.message.toStdString();
    // Neither count can be negative, so a sum of 0 proves that both tables are empty.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_SAISIES") + Entier("SELECT COUNT(*) FROM RECETTES_IMPUTATIONS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS WHERE IMPUTATION_ID IN (2, 3, 4)"), 0);
    EXPECT_EQ(EnCours(1), QStringLiteral("0.00"));
}

TEST_F(Recettes, ALineOnAnUnopenedBudgetLineOpensServiceAccountAndLine) {
    // SRH has no revenue service, 7068 no account of the establishment, D1 on SRH no line.
    const std::int64_t id = Creer("25.00", {{-1, "SRH", 21, 7068, "7068", "25.00"}});
    // The service is searched by its reference and by what a newly opened one must hold: use 'R',
    // with credits and movements at zero.
    const std::int64_t service =
        Entier("SELECT SERVICE_ID FROM SERVICES WHERE SERVICE_REFERENCE_ID = 3 AND UTILISATION = 'R' AND CREDITS = 0 "
               "AND MOUVEMENTS = 0");
    // Fatal on purpose: the id found is bound in the queries that follow, which would mean nothing
    // without it.
    ASSERT_GT(service, 0);
    const std::int64_t compte =
        Entier("SELECT COMPTE_ID FROM COMPTES WHERE COMPTE_REFERENCE_ID = 7068 AND ETABLISSEMENT_ID = '0750001A'");
    ASSERT_GT(compte, 0);
    // The new line must join the service and the account just opened. The activity given as -1 is
    // stored as NULL, hence IS NULL in the search.
    const std::int64_t ligne =
        Entier("SELECT IMPUTATION_ID FROM IMPUTATIONS WHERE SERVICE_ID = :S AND COMPTE_ID = :C AND DOMAINE_ID = 21 "
               "AND ACTIVITE_ID IS NULL AND VALIDE = 'O'",
               {{"S", service}, {"C", compte}});
    ASSERT_GT(ligne, 0);
    EXPECT_EQ(Entier("SELECT IMPUTATION_ID FROM RECETTES_IMPUTATIONS WHERE RECETTE_SAISIE_ID = :R", {{"R", id}}), ligne);
    EXPECT_EQ(EnCours(static_cast<int>(ligne)), QStringLiteral("25.00"));

    // A second revenue on the same choice finds what the first opened.
    Creer("5.00", {{-1, "SRH", 21, 7068, "7068", "5.00"}});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM SERVICES WHERE SERVICE_REFERENCE_ID = 3"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS WHERE SERVICE_ID = :S", {{"S", service}}), 1);
    // 25.00 from the first revenue and 5.00 from the second add up on the same line.
    EXPECT_EQ(EnCours(static_cast<int>(ligne)), QStringLiteral("30.00"));

    // A service code the establishment does not have writes nothing.
    const TResultatEnregistrement r = dm->Enregistrer(0, -1, Saisie("5.00"), *Lignes({{-1, "ZZZ", -1, 1, "7067", "5.00"}}));
    EXPECT_EQ(r.issue, IssueEnregistrement::Refusee);
    // The two revenues saved above and no third: the refusal left no entry without its lines.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_SAISIES"), 2);
}

TEST_F(Recettes, ARevenueOrderedMeanwhileIsNeitherModifiedNorDeleted) {
    const std::int64_t id = Creer("10.00", {{11, "AP", -1, 1, "7067", "10.00"}});
    // Another user's revenue-order generation carried it (it moves the counters itself).
    db::Run(Base(), QStringLiteral("UPDATE RECETTES_SAISIES SET ORDRE_RECETTES_ID = 99 WHERE RECETTE_SAISIE_ID = :I"),
            {{"I", id}});
    // The new amount, 20.00, differs from the saved 10.00, so a modification that slipped through
    // would show in the rows counted below.
    const TResultatEnregistrement m = dm->Enregistrer(1, id, Saisie("20.00"), *Lignes({{11, "AP", -1, 1, "7067", "20.00"}}));
    EXPECT_EQ(m.issue, IssueEnregistrement::SurOrdre);
    EXPECT_EQ(m.message, TexteRecetteSurOrdre());
    const TResultatEnregistrement s = dm->Supprimer(id);
    EXPECT_EQ(s.issue, IssueEnregistrement::SurOrdre);
    EXPECT_EQ(s.message, TexteRecetteSurOrdreSuppression());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_SAISIES WHERE MONTANT = 10"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_IMPUTATIONS WHERE MONTANT = 10"), 1);
    // Still 10.00: neither the refused modification nor the refused deletion gave anything back or
    // counted anything more.
    EXPECT_EQ(EnCours(1), QStringLiteral("10.00"));
    // A refusal must also close its transaction, otherwise the next operation on this connection
    // would start inside it.
    EXPECT_FALSE(state->dm->InTransaction());
}

TEST_F(Recettes, TheListGroupsByServiceAndAccountAndFollowsTheRestrictions) {
    // One revenue on two services, then one on each domain. The debtors' names are in alphabetical
    // order, so a list sorted by debtor has a known order.
    const std::int64_t deux = Creer("30.00", {{11, "AP", -1, 1, "7067", "10.00"}, {12, "VS", -1, 1, "7067", "20.00"}}, "ALPHA");
    const std::int64_t d2 = Creer("7.00", {{11, "AP", 22, 1, "7067", "7.00"}}, "BETA");
    const std::int64_t d1 = Creer("5.00", {{11, "AP", 21, 1, "7067", "5.00"}}, "GAMMA");
    Sql("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, MONTANT, ORIGINE, DEBITEUR) "
        "VALUES (900, '0750001A', 1, 'X', 'EXTERNE')");
    Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) VALUES (900, 900, 1, 1)");

    dm->PreparerListe(srTout, QString(), {}, orDebiteur);
    ASSERT_EQ(dm->Liste().size(), 4u);  // ALPHA twice (two services), BETA, GAMMA; never the external one
    EXPECT_EQ(dm->Liste()[0].recetteId, deux);
    // Each row carries its own share, 10.00 and 20.00, while montantRecette repeats the whole
    // 30.00 on both; adding montantRecette over the rows would count the revenue twice.
    EXPECT_EQ(dm->Liste()[0].montant + dm->Liste()[1].montant, M("30.00"));
    EXPECT_EQ(dm->Liste()[1].montantRecette, M("30.00"));
    EXPECT_EQ(dm->Liste()[0].codeService, QStringLiteral("AP-7067"));

    struct Cas {
        const char* nom;
        int selection;
        QString valeur;
        std::vector<std::int64_t> recettes;
    };
    // The chosen value travels as text whatever the selection. An empty domain means "without
    // domain" and finds both rows of ALPHA, while -1 means no choice and finds nothing. The quoted
    // text is compared whole with the debtors' names, so it matches none.
    const std::vector<Cas> cas = {
        {"domain D2", srDomaine, QStringLiteral("22"), {d2}},
        {"no domain", srDomaine, QString(), {deux, deux}},
        {"service VS", srService, QStringLiteral("12"), {deux}},
        {"nothing chosen", srService, QStringLiteral("-1"), {}},
        {"debtor", srDebiteur, QStringLiteral("GAMMA"), {d1}},
        {"debtor typed as SQL", srDebiteur, QStringLiteral("GAMMA' OR '1'='1"), {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        dm->PreparerListe(c.selection, c.valeur, {}, orDebiteur);
        std::vector<std::int64_t> ids;
        for (const auto& r : dm->Liste()) ids.push_back(r.recetteId);
        // Comparing whole vectors checks the order and the repeats too: {deux, deux} means two
        // rows, not one revenue.
        EXPECT_EQ(ids, c.recettes);
    }

    // The advanced selection's value travels bound.
    objConditionSelection cond;
    cond.critere = 1;  // Débiteur
    cond.operateur = opEgal;
    cond.valeur1 = QStringLiteral("BETA");
    dm->PreparerListe(srAvancee, QString(), {cond}, orChronologique);
    ASSERT_EQ(dm->Liste().size(), 1u);
    EXPECT_EQ(dm->Liste()[0].recetteId, d2);
    EXPECT_EQ(dm->Edition().size(), 1u);  // the print keeps the clause

    // A user restricted to domain D1 no longer sees the revenue on D2; lines without domain stay.
    Sql("INSERT INTO PROFILS_POUR_DOMAINES (RESTRICTION_DOMAINE_ID, DOMAINE_ID) VALUES (5, 21)");
    // A second module on the same data, with restriction 5 on domains only; the row inserted above
    // makes D1 the one domain it allows.
    TdmRecettes restreint(*state->dm, state->Context(), TRestrictionsUtilisateur{0, 5, 0});
    restreint.PreparerListe(srTout, QString(), {}, orDebiteur);
    std::vector<std::int64_t> vus;
    for (const auto& r : restreint.Liste()) vus.push_back(r.recetteId);
    EXPECT_EQ(vus, (std::vector<std::int64_t>{deux, deux, d1}));
    std::vector<QString> domaines;
    // The choices offered follow the same restriction as the rows, so D2 is not proposed either.
    for (const auto& v : restreint.ValeursSelection(srDomaine)) domaines.push_back(v.texte);
    EXPECT_EQ(domaines, std::vector<QString>{QStringLiteral("D1 - Domaine un")});

    // The concurrency test of the current row: unchanged, changed, gone.
    restreint.Positionner(d1);
    EXPECT_EQ(restreint.InfosRecetteCourantInchangees(), 0);
    Sql("UPDATE RECETTES_SAISIES SET DEBITEUR = 'AUTRE' WHERE DEBITEUR = 'GAMMA'");
    EXPECT_EQ(restreint.InfosRecetteCourantInchangees(), 1);
    // Only the imputation lines are deleted and the entry itself stays, yet the result is 2: a
    // revenue without lines counts as gone.
    db::Run(Base(), QStringLiteral("DELETE FROM RECETTES_IMPUTATIONS WHERE RECETTE_SAISIE_ID = :I"), {{"I", d1}});
    EXPECT_EQ(restreint.InfosRecetteCourantInchangees(), 2);
}

}  // namespace
