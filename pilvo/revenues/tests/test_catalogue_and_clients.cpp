// The services catalogue and the clients of mémoires: the checks of an entry, a duplicate name, what
// a used service or client keeps, the turnovers, and the deletions they refuse.
#include <gtest/gtest.h>

#include "pilvo/revenues/clients.h"
#include "pilvo/revenues/services_catalogue.h"
#include "pilvo/revenues/tests/revenues_fixture.h"

using namespace qor;
using namespace qor::pilvo::revenues;
using namespace qor::pilvo::revenues::testing;

namespace {

// Each test starts from a rebuilt budget, a new program state and new managers, so ids and list
// positions do not carry over from one test to the next.
class Catalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerBudgetRecettes();
        state = std::make_unique<qor::testing::ProgramState>();
        prestations = std::make_unique<TdmPrestations>(*state->dm, state->Context());
        clients = std::make_unique<TdmClients>(*state->dm, state->Context());
    }
    // The managers go before state, because TdmPrestations holds a reference to the data module
    // reached through it.
    void TearDown() override {
        prestations.reset();
        clients.reset();
        state.reset();
    }
    // The id stays -1, so Enregistrer takes the result as a creation; a test that rewrites a
    // service sets the id itself.
    static TPrestation P(const char* nom, const char* cout, bool temporaire = false) {
        TPrestation p;
        p.nom = QString::fromUtf8(nom);
        p.coutUnitaire = M(cout);
        p.conditionnement = QStringLiteral("unité");
        p.temporaire = temporaire;
        return p;
    }
    // Passes the entry check as it stands, so a test can spoil one field at a time. The town is in
    // lower case, while the stored one is expected as PARIS.
    static TClient C(const char* nom) {
        TClient c;
        c.nom = QString::fromUtf8(nom);
        c.adresse = QStringLiteral("1 rue");
        c.codePostal = QStringLiteral("75011");
        c.ville = QStringLiteral("paris");
        c.reference = QStringLiteral("REF");
        return c;
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmPrestations> prestations;
    std::unique_ptr<TdmClients> clients;
};

TEST_F(Catalogue, TheEntryChecksOfAServiceAndOfALine) {
    struct Cas {
        const char* nom;
        const char* cout;
        bool ligne;
        const char* quantite;
        const char* message;
    };
    // In the last case cost and quantity are both negative, and the cost is reported because it is
    // tested first. 9999999 times 10000 is 99999990000, just under the limit of 99999999999.9999,
    // while 99999999 times 99999999 is about 1e16 and is refused.
    const std::vector<Cas> cas = {
        {"Repas", "3.50", true, "0", ""},
        {"  ", "3.50", false, "0", "La saisie du nom de la prestation est obligatoire"},
        {"Repas", "-0.01", false, "0", "Le cout unitaire de la prestation doit être positif ou nul"},
        {"Repas", "3.50", true, "-1", "Le nombre de prestation doit être positif ou nul"},
        {"Repas", "99999999.00", true, "99999999", "Montant trop grand"},  // the product would overflow
        {"Repas", "9999999.00", true, "10000", ""},
        {"Repas", "-1", true, "-1", "Le cout unitaire de la prestation doit être positif ou nul"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom + std::string(" ") + c.cout + " " + c.quantite);
        EXPECT_EQ(TdmPrestations::ControlerSaisie(P(c.nom, c.cout), c.ligne, M(c.quantite)), QString::fromUtf8(c.message));
    }
}

// The steps depend on each other: Repas is created, billed, rewritten and corrected, and its
// deletion is refused, while Nuitée stays unbilled and can be deleted at the end.
TEST_F(Catalogue, NamesAreUniqueAndAUsedServiceKeepsNameAndCost) {
    const TResultatPrestation a = prestations->Enregistrer(P("Repas", "3.50"));
    ASSERT_TRUE(a.sauvee) << a.message.toStdString();
    ASSERT_TRUE(prestations->Enregistrer(P("Nuitée", "20.00", true)).sauvee);

    // A duplicate name is told by name and nothing is written.
    const TResultatPrestation d = prestations->Enregistrer(P("Repas", "1.00"));
    EXPECT_FALSE(d.sauvee);
    // A name in use leaves OK enabled so that another can be typed.
    EXPECT_FALSE(d.desactiver);
    EXPECT_EQ(d.message, QStringLiteral("Le nom de prestation \"Repas\" est déjà utilisé. Utilisez un autre nom ou annulez la saisie."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PRESTATIONS"), 2);
    // The duplicate leaves the save loop as an exception, so this checks the rollback Enregistrer
    // makes after it.
    EXPECT_FALSE(state->dm->InTransaction());

    // The selections.
    for (const auto& [selection, noms] : std::vector<std::pair<int, QStringList>>{
             {0, {"Nuitée", "Repas"}}, {1, {"Repas"}}, {2, {"Nuitée"}}}) {
        prestations->SelectionnerPrestations(selection);
        QStringList vus;
        for (const auto& p : prestations->Liste()) vus << p.nom;
        EXPECT_EQ(vus, noms) << selection;
    }

    // Used by a mémoire line: the save keeps the stored name and cost, the deletion is refused.
    Sql("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID) VALUES (1, '0750001A', 1, 7, 1)");
    // Written straight to the table to make the service used: 2 units at 3.50 for the mémoire's
    // amount of 7.
    db::Run(Base(), QStringLiteral("INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (1, :P, 2)"),
            {{"P", a.id}});
    EXPECT_TRUE(prestations->PrestationADesMemoiresOuDesRectificatifs(a.id));
    // Name, cost and flag all differ from the stored ones; the expectations below show that the
    // flag alone goes through.
    TPrestation changee = P("Déjeuner", "9.99", true);
    changee.id = a.id;
    // Without this call empreinteId_ would still be -1, Enregistrer would pass a null fingerprint,
    // and the save would be refused.
    prestations->ChargerEmpreinte(a.id);  // as its dialog opens it
    ASSERT_TRUE(prestations->Enregistrer(changee).sauvee);
    const TPrestation lue = prestations->RechercheMemoirePrestation(a.id);
    EXPECT_EQ(lue.nom, QStringLiteral("Repas"));
    EXPECT_EQ(lue.coutUnitaire, M("3.50"));
    EXPECT_TRUE(lue.temporaire);
    // The usage check in Supprimer refuses this before a DELETE is sent.
    EXPECT_FALSE(prestations->Supprimer(a.id).sauvee);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PRESTATIONS WHERE PRESTATION_ID = :P", {{"P", a.id}}), 1);

    // Turnover: the mémoire without correction counts its quantity; with corrections, only the last.
    EXPECT_EQ(prestations->ChiffreAffairePrestation(a.id), M("2"));
    Sql("INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, ETABLISSEMENT_ID) VALUES "
        "(1, 1, 1, 0, '0750001A'), (2, 1, 2, 0, '0750001A')");
    // The expected 3 tells the rule apart from its near misses: adding both corrections would give
    // 8, and adding the mémoire to the last one 5.
    db::Run(Base(), QStringLiteral("INSERT INTO RECTIFS_PRESTATIONS (RECTIFS_MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES "
                                   "(1, :P1, 5), (2, :P2, 3)"),
            {{"P1", a.id}, {"P2", a.id}});
    EXPECT_EQ(prestations->ChiffreAffairePrestation(a.id), M("3"));

    // The line dialog's choice leaves out the services the mémoire holds already.
    const auto choix = prestations->PrestationsAuChoix({a.id});
    ASSERT_EQ(choix.size(), 1u);
    EXPECT_EQ(choix[0].nom, QStringLiteral("Nuitée"));
    EXPECT_TRUE(prestations->Supprimer(choix[0].id).sauvee);
}

// Follows one client from the entry checks to its deletion, with the mémoires inserted midway
// deciding what may still change.
TEST_F(Catalogue, ClientsChecksTurnoverAndWhatAMemoireProtects) {
    struct Cas {
        const char* quoi;
        std::function<void(TClient&)> changer;
        const char* message;
    };
    const std::vector<Cas> cas = {
        {"complete", [](TClient&) {}, ""},
        {"no name", [](TClient& c) { c.nom = QStringLiteral(" "); }, "La saisie du nom du client est obligatoire"},
        {"no address", [](TClient& c) { c.adresse.clear(); }, "La saisie de l'adresse du client est obligatoire"},
        {"no postal code", [](TClient& c) { c.codePostal.clear(); }, "La saisie du code postal est obligatoire"},
        {"no town", [](TClient& c) { c.ville.clear(); }, "La saisie de la ville est obligatoire"},
        {"no reference", [](TClient& c) { c.reference.clear(); }, "La saisie de la référence du client est obligatoire"},
        {"dematerialised without identifier", [](TClient& c) { c.dematerialise = true; },
         "La saisie de l'identifiant client est obligatoire si la dématérialisation est cochée."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // A fresh valid client for each case, so a field cleared by one case is not missing in the
        // next.
        TClient x = C("DUPONT");
        c.changer(x);
        EXPECT_EQ(TdmClients::ControlerSaisie(x), QString::fromUtf8(c.message));
    }

    // Typed in lower case, but looked up below in capitals, which shows that the save converts the
    // name as well as the town.
    const TResultatClient a = clients->Enregistrer(C("greta"));
    ASSERT_TRUE(a.sauve);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM CLIENTS_MEMOIRE WHERE NOM = 'GRETA' AND VILLE = 'PARIS' AND TEMPORAIRE = 'N'"), 1);
    EXPECT_TRUE(clients->NomEnDouble(C(" Greta "), QString()));
    // The client's own id with its former name is not a duplicate; otherwise a client could not be
    // saved again under its own name.
    TClient meme = C("GRETA");
    meme.id = a.id;
    EXPECT_FALSE(clients->NomEnDouble(meme, QStringLiteral("GRETA")));  // unchanged name in modification

    // Turnover here: the mémoires of this establishment plus their corrections' differences.
    Sql("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, CLIENT_MEMOIRE_ID) "
        "SELECT 1, '0750001A', 1, 100, 1, CLIENT_MEMOIRE_ID FROM CLIENTS_MEMOIRE");
    // Selecting from CLIENTS_MEMOIRE picks up the generated client id. This relies on the table
    // holding one client, since a second would insert MEMOIRE_ID 2 twice. The 40 belongs to
    // another establishment and must stay out of the turnover.
    Sql("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, CLIENT_MEMOIRE_ID) "
        "SELECT 2, '0750002B', 1, 40, 1, CLIENT_MEMOIRE_ID FROM CLIENTS_MEMOIRE");
    // A client's correction is added as a difference, 100 - 15 = 85, whereas a service's last
    // correction replaces the mémoire's quantities.
    Sql("INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, ETABLISSEMENT_ID) VALUES "
        "(1, 1, 1, -15, '0750001A')");
    EXPECT_EQ(clients->ChiffreAffaireClient(a.id), M("85"));
    clients->DefinirRequeteGrilleVisu(0);
    ASSERT_EQ(clients->Liste().size(), 1u);
    EXPECT_EQ(clients->Liste()[0].utilisation, 2);

    // Named by a mémoire: the name stays, the deletion is refused.
    TClient renomme = C("AUTRE");
    renomme.id = a.id;
    // A field the mémoire does not protect, to show that the save goes through while the name is
    // kept.
    renomme.telephone = QStringLiteral("0102030405");
    clients->ChargerEmpreinte(a.id);  // as its dialog opens it
    ASSERT_TRUE(clients->Enregistrer(renomme).sauve);
    EXPECT_EQ(clients->Lire(a.id).nom, QStringLiteral("GRETA"));
    EXPECT_EQ(clients->Lire(a.id).telephone, QStringLiteral("0102030405"));
    EXPECT_FALSE(clients->Supprimer(a.id).sauve);
    // With the mémoires gone, the deletion refused just above is accepted.
    Sql("DELETE FROM MEMOIRES");
    EXPECT_TRUE(clients->Supprimer(a.id).sauve);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM CLIENTS_MEMOIRE"), 0);
}

}  // namespace
