// Mémoires on a small budget: the total of the lines, the numbering of new mémoires and of an
// edition (also a restricted user's), the budget line opened and the counters moved, the lines
// checked against the catalogue, and two users adding, editing and modifying at once.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "db/testing/books_balanced.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/revenues/memoires.h"
#include "pilvo/revenues/tests/revenues_fixture.h"
#include "pilvo/shell/main_services.h"

using namespace qor;
using namespace qor::pilvo::revenues;
using namespace qor::pilvo::revenues::testing;

namespace {

class Memoires : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerBudgetRecettes();
        Sql("INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM, ADRESSE, CODE_POSTAL, VILLE, REFERENCE) VALUES "
            "(1, 'GRETA', '1 rue', '75011', 'PARIS', 'G-75')");
        Sql("INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (1, 'Repas', 10.25), (2, 'Nuitée', 5.30)");
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmMemoires>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    }
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    static std::vector<TLigneMemoire> DeuxLignes() { return {{1, M("1"), M("10.25"), {}}, {2, M("1"), M("5.30"), {}}}; }
    static TSaisieMemoire Saisie(const std::vector<TLigneMemoire>& lignes) {
        TSaisieMemoire s;
        s.clientId = 1;
        s.commande = QStringLiteral("BC 12");
        s.total = TotalMemoire(lignes, 2);
        return s;
    }
    static TImputationMemoire Ligne(int imputation) {
        TImputationMemoire i;
        i.imputationId = imputation;
        return i;
    }
    std::int64_t Ajouter(TdmMemoires& d, int imputation = 1) {
        const TResultatMemoire r = d.Enregistrer(0, -1, Ligne(imputation), Saisie(DeuxLignes()), DeuxLignes());
        EXPECT_EQ(r.issue, IssueMemoire::Sauve) << r.message.toStdString();
        return r.id;
    }
    // Stored mémoires as "number:state" by number.
    static QStringList Numeros() {
        auto q = db::OpenStatement(Base(), QStringLiteral("SELECT MEMOIRE_ID, NUMERO, EDITION FROM MEMOIRES ORDER BY NUMERO"));
        QStringList l;
        for (q->First(); !q->Eof(); q->Next())
            l << QStringLiteral("%1:%2:%3").arg(q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsString().trimmed());
        return l;
    }
    static void Memoire(int id, int numero, const char* edition, int imputation = 1) {
        db::Run(Base(),
                QStringLiteral("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, CLIENT_MEMOIRE_ID, "
                               "IMPUTATION_ID, EDITION) VALUES (:ID, '0750001A', :N, 1, 1, :I, :E)"),
                {{"ID", id}, {"N", numero}, {"I", imputation}, {"E", QString::fromLatin1(edition)}});
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmMemoires> dm;
};

TEST(TotalMemoire, LinesRoundedThenTheSumToAWholeUnit) {
    struct Cas {
        std::vector<TLigneMemoire> lignes;
        const char* total;
    };
    const std::vector<Cas> cas = {
        {{{1, M("1"), M("10.25"), {}}, {2, M("1"), M("5.30"), {}}}, "16.00"},
        {{{1, M("3"), M("0.333"), {}}}, "1.00"},       // 0.999 -> 1.00 -> 1
        {{{1, M("1.5"), M("0.99"), {}}}, "1.00"},      // 1.485 -> 1.49 -> 1
        {{{1, M("0"), M("12.00"), {}}}, "0.00"},
        {{}, "0.00"},
    };
    for (const Cas& c : cas) EXPECT_EQ(TotalMemoire(c.lignes, 2).toString(2), QString::fromLatin1(c.total));
}

TEST_F(Memoires, NewMemoiresAreNumberedAndWeighOnTheirLine) {
    const std::int64_t premier = Ajouter(*dm);
    EXPECT_EQ(Entier("SELECT NUMERO FROM MEMOIRES WHERE MEMOIRE_ID = :I", {{"I", premier}}), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES_PRESTATIONS WHERE MEMOIRE_ID = :I", {{"I", premier}}), 2);
    EXPECT_EQ(db::ScalarCurrency(Base(), QStringLiteral("SELECT MONTANT FROM MEMOIRES")).toString(2), QStringLiteral("16.00"));
    EXPECT_EQ(EnCours(1), QStringLiteral("16.00"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE EDITION = ' ' AND RECETTE_PREALABLE = 'N' "
                     "AND DATE_SAISIE = '2024-03-15'"),
              1);

    // Modified while awaiting: the counter follows the new total; deleted: it goes back.
    std::vector<TLigneMemoire> une = {{1, M("2"), M("10.25"), {}}};
    EXPECT_EQ(dm->InfosMemoireCourantInchangees(premier, 0), 0);  // as its dialog opens it
    ASSERT_EQ(dm->Enregistrer(1, premier, {}, Saisie(une), une).issue, IssueMemoire::Sauve);
    EXPECT_EQ(EnCours(1), QStringLiteral("21.00"));  // 20.50 rounded to a whole unit
    EXPECT_EQ(dm->ChargerLignes(premier).size(), 1u);
    const std::int64_t second = Ajouter(*dm);
    EXPECT_EQ(Entier("SELECT NUMERO FROM MEMOIRES WHERE MEMOIRE_ID = :I", {{"I", second}}), 2);
    ASSERT_EQ(dm->Supprimer(premier).issue, IssueMemoire::Sauve);
    EXPECT_EQ(EnCours(1), QStringLiteral("16.00"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES_PRESTATIONS WHERE MEMOIRE_ID = :I", {{"I", premier}}), 0);
}

// The service-account search lines: code, label and account padded to their columns, a long label whole.
TEST_F(Memoires, TheServiceAccountSearchLinesPadButNeverCut) {
    Sql("UPDATE SERVICES_REFERENCES SET LIBELLE = 'Vie scolaire et accompagnement éducatif' WHERE CODE = 'VS'");
    Memoire(500, 1, " ", 1);
    Memoire(501, 2, " ", 4);
    QStringList textes;
    for (const TValeurSelection& v : dm->ValeursSelection(smServiceCompte)) textes << v.texte;
    EXPECT_EQ(textes, (QStringList{QStringLiteral("AP  - Activités pédagogiques         ¦ 7067    - Participations"),
                                   QStringLiteral("VS  - Vie scolaire et accompagnement éducatif ¦ 7067    - Participations")}));
}

TEST_F(Memoires, OpeningTheLineCreatesOnlyWhatIsMissing) {
    struct Cas {
        const char* nom;
        TImputationMemoire imputation;
        int services, comptes;  // rows expected afterwards
    };
    TImputationMemoire srh;  // SRH has no revenue service, 7068 no account
    srh.ouvrir = true;
    srh.serviceReferenceId = 3;
    srh.compteReferenceId = 7068;
    TImputationMemoire ap;  // AP and 7067 exist, the line AP A1 7067 does not
    ap.ouvrir = true;
    ap.serviceId = 11;
    ap.serviceReferenceId = 1;
    ap.activiteId = 31;
    ap.compteId = 1;
    ap.compteReferenceId = 7067;
    for (const Cas& c : std::vector<Cas>{{"service, account and line", srh, 3, 2}, {"the line only", ap, 3, 2}}) {
        SCOPED_TRACE(c.nom);
        const std::int64_t lignes = Entier("SELECT COUNT(*) FROM IMPUTATIONS");
        const TResultatMemoire r = dm->Enregistrer(0, -1, c.imputation, Saisie(DeuxLignes()), DeuxLignes());
        ASSERT_EQ(r.issue, IssueMemoire::Sauve) << r.message.toStdString();
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM SERVICES"), c.services);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES"), c.comptes);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS"), lignes + 1);
        const int ligne = static_cast<int>(Entier("SELECT IMPUTATION_ID FROM MEMOIRES WHERE MEMOIRE_ID = :I", {{"I", r.id}}));
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS WHERE IMPUTATION_ID = :I AND VALIDE = 'O'", {{"I", ligne}}), 1);
        EXPECT_EQ(EnCours(ligne), QStringLiteral("16.00"));
    }
    // A line without domain and activity is found with -1 for both.
    EXPECT_EQ(dm->GetImputationId(11, -1, -1, 1), 1);
    EXPECT_EQ(dm->GetImputationId(11, 21, -1, 1), 2);
    EXPECT_EQ(dm->GetImputationId(12, 21, -1, 1), -1);
}

// The clean-up of unused revenue lines keeps a line a mémoire is charged to, even when nothing moved
// its counters (a mémoire of no amount), and removes the others.
TEST_F(Memoires, TheCleanUpKeepsALineAMemoireIsChargedTo) {
    Memoire(100, 1, " ", 3);
    Sql("UPDATE MEMOIRES SET MONTANT = 0");
    pilvo::MainServices(*state->dm, state->Context()).NettoyerImputationsRecettes();
    EXPECT_EQ(db::ScalarString(Base(), QStringLiteral("SELECT GROUP_CONCAT(IMPUTATION_ID ORDER BY IMPUTATION_ID) FROM IMPUTATIONS")),
              QStringLiteral("1,3"));
}

TEST_F(Memoires, AVanishedServiceOrAChangedCostWritesNothing) {
    for (const char* changement : {"UPDATE PRESTATIONS SET COUT_UNITAIRE = 5.31 WHERE PRESTATION_ID = 2",
                                   "DELETE FROM PRESTATIONS WHERE PRESTATION_ID = 2"}) {
        SCOPED_TRACE(changement);
        Sql(changement);
        const TResultatMemoire r = dm->Enregistrer(0, -1, Ligne(1), Saisie(DeuxLignes()), DeuxLignes());
        EXPECT_EQ(r.issue, IssueMemoire::Echoue);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES") + Entier("SELECT COUNT(*) FROM MEMOIRES_PRESTATIONS"), 0);
        EXPECT_EQ(EnCours(1), QStringLiteral("0.00"));
    }
}

// A negative quantity is refused by the save whatever sent it, and nothing is written.
TEST_F(Memoires, ANegativeQuantityIsRefused) {
    std::vector<TLigneMemoire> lignes = DeuxLignes();
    lignes[1].nombre = M("-2");
    const TResultatMemoire r = dm->Enregistrer(0, -1, Ligne(1), Saisie(lignes), lignes);
    EXPECT_EQ(r.issue, IssueMemoire::Refuse);
    EXPECT_EQ(r.message, TexteNombrePrestation());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES") + Entier("SELECT COUNT(*) FROM MEMOIRES_PRESTATIONS"), 0);
}

TEST_F(Memoires, TheEditionNumbersWhatItPrintsAfterTheLastEditedOrValidated) {
    Memoire(100, 12, "O");
    Memoire(101, 14, " ");
    Memoire(102, 15, " ");
    Memoire(103, 17, " ");

    // Closed unprinted: numbers and states unchanged.
    std::vector<std::int64_t> vus;
    TResultatEdition r = dm->Editer([&](const std::vector<std::int64_t>& ids) {
        vus = ids;
        return false;
    });
    EXPECT_EQ(r.issue, IssueEdition::NonImprimee);
    EXPECT_EQ(vus, (std::vector<std::int64_t>{101, 102, 103}));
    EXPECT_EQ(Numeros(), (QStringList{"100:12:O", "101:14:", "102:15:", "103:17:"}));

    r = dm->Editer([](const std::vector<std::int64_t>&) { return true; });
    EXPECT_EQ(r.issue, IssueEdition::Editee);
    EXPECT_EQ(Numeros(), (QStringList{"100:12:O", "101:13:N", "102:14:N", "103:15:N"}));

    // While edited mémoires await validation no mémoire is added; validated, the next gets 16.
    const TResultatMemoire refus = dm->Enregistrer(0, -1, Ligne(1), Saisie(DeuxLignes()), DeuxLignes());
    EXPECT_EQ(refus.issue, IssueMemoire::Refuse);
    EXPECT_EQ(refus.message, TexteMemoiresEditesNonValides());
    ASSERT_EQ(dm->Valider().issue, IssueMemoire::Sauve);
    const std::int64_t nouveau = Ajouter(*dm);
    EXPECT_EQ(Entier("SELECT NUMERO FROM MEMOIRES WHERE MEMOIRE_ID = :I", {{"I", nouveau}}), 16);
    // Editing again numbers after the edited ones too (not only the validated).
    Memoire(104, 30, " ");
    Sql("UPDATE MEMOIRES SET EDITION = 'N' WHERE MEMOIRE_ID = 103");
    ASSERT_EQ(dm->Editer([](const std::vector<std::int64_t>&) { return true; }).issue, IssueEdition::Editee);
    EXPECT_EQ(Entier("SELECT NUMERO FROM MEMOIRES WHERE MEMOIRE_ID = :I", {{"I", nouveau}}), 16);
    EXPECT_EQ(Entier("SELECT NUMERO FROM MEMOIRES WHERE MEMOIRE_ID = 104"), 17);
}

TEST_F(Memoires, ARestrictedEditionLeavesAnotherServicesMemoireAwaitingRenumbered) {
    // Budget line 4 is on VS, which the restricted user does not see.
    Memoire(100, 12, "O");
    Memoire(101, 13, " ", 4);
    Memoire(102, 15, " ");
    Memoire(103, 17, " ");
    Sql("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 1)");
    TdmMemoires restreint(*state->dm, state->Context(), TRestrictionsUtilisateur{7, 0, 0});
    std::vector<std::int64_t> vus;
    const TResultatEdition r = restreint.Editer([&](const std::vector<std::int64_t>& ids) {
        vus = ids;
        return true;
    });
    ASSERT_EQ(r.issue, IssueEdition::Editee);
    EXPECT_EQ(vus, (std::vector<std::int64_t>{102, 103}));
    EXPECT_EQ(Numeros(), (QStringList{"100:12:O", "102:13:N", "103:14:N", "101:15:"}));
}

// An edition that fails, in the printing or in the base, says what failed and keeps nothing: the
// numbers and states roll back and the next edition runs.
TEST_F(Memoires, AFailedEditionSaysWhatFailedAndKeepsNothing) {
    const std::int64_t a = Ajouter(*dm);
    const QStringList avant = Numeros();
    for (const EchecEdition& c : EchecsEdition(state->dm->MyConnection(), "MEMOIRES")) {
        const TResultatEdition r = dm->Editer(c.imprimer);
        EXPECT_EQ(r.issue, IssueEdition::Echouee);
        EXPECT_TRUE(r.message.startsWith(TexteEditionImpossible() + QStringLiteral("\r"))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(c.cause)) << r.message.toStdString();
        EXPECT_TRUE(r.memoires.empty());
        EXPECT_EQ(Numeros(), avant);
        EXPECT_FALSE(state->dm->InTransaction());
    }
    EXPECT_EQ(dm->Editer([](const std::vector<std::int64_t>&) { return true; }).issue, IssueEdition::Editee);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE MEMOIRE_ID = :I AND EDITION = 'N'", {{"I", a}}), 1);
    ExpectBooksBalancedFromLines();
}

// The dialog's load compares the mémoire read afresh with the entry list's row it was opened from.
TEST_F(Memoires, TheLoadTellsAMemoireChangedDeletedOrEditedSinceTheListWasRead) {
    const std::int64_t id = Ajouter(*dm);
    struct Cas {
        const char* changement;  // made by "another user" after the list was read
        int selection;
        int attendu;
    };
    const std::vector<Cas> cas = {
        {nullptr, smEnsemble, 0},
        {"UPDATE MEMOIRES SET MONTANT = 17 WHERE MEMOIRE_ID = :I", smEnsemble, 1},
        // By a service, the list shows that service's amount, not the mémoire's: not compared.
        {"UPDATE MEMOIRES SET MONTANT = 17 WHERE MEMOIRE_ID = :I", smPrestation, 0},
        {"UPDATE MEMOIRES SET IMPUTATION_ID = 4 WHERE MEMOIRE_ID = :I", smEnsemble, 1},
        {"UPDATE CLIENTS_MEMOIRE SET NOM = 'GRETA EST' WHERE CLIENT_MEMOIRE_ID = 1 AND :I > 0", smEnsemble, 1},
        {"UPDATE MEMOIRES SET EDITION = 'N' WHERE MEMOIRE_ID = :I", smEnsemble, 3},
        {"DELETE FROM MEMOIRES WHERE MEMOIRE_ID = :I", smEnsemble, 2},
    };
    for (const Cas& c : cas) {
        TSelectionMemoires s;
        s.selection = c.selection;
        s.id = QStringLiteral("1");
        dm->SelectionnerMemoires(s);
        ASSERT_FALSE(dm->tqGrilleVisu.IsEmpty());
        const QString commande = db::ScalarString(Base(), "SELECT COMMANDE FROM MEMOIRES WHERE MEMOIRE_ID = :I", {{"I", id}});
        if (c.attendu == 2) db::Run(Base(), "DELETE FROM MEMOIRES_PRESTATIONS WHERE MEMOIRE_ID = :I", {{"I", id}});
        if (c.changement) db::Run(Base(), QString::fromLatin1(c.changement), {{"I", id}});
        state->dm->RafraichirInstantane();
        EXPECT_EQ(dm->InfosMemoireCourantInchangees(id, c.selection), c.attendu) << (c.changement ? c.changement : "");
        if (c.attendu == 0 || c.attendu == 1) {
            EXPECT_EQ(dm->InfosMemoire().commande, commande);
        }
        // Each case starts again from the mémoire as saved.
        Sql("UPDATE CLIENTS_MEMOIRE SET NOM = 'GRETA' WHERE CLIENT_MEMOIRE_ID = 1");
        db::Run(Base(), "UPDATE MEMOIRES SET MONTANT = 16, IMPUTATION_ID = 1, EDITION = ' ' WHERE MEMOIRE_ID = :I", {{"I", id}});
    }
}

TEST_F(Memoires, TwoUsersAddEditAndModifyAtOnce) {
    qor::testing::ProgramState autre;
    TdmMemoires dmAutre(*autre.dm, autre.Context(), TRestrictionsUtilisateur{});

    // Both add: the second meets the first's number, tries again and takes the next.
    state->dm->StartTrans(true);
    const std::int64_t premier = dm->AjouterMemoire(Ligne(1), Saisie(DeuxLignes()), nullptr);
    TResultatMemoire second;
    std::thread t([&] { second = dmAutre.Enregistrer(0, -1, Ligne(1), Saisie(DeuxLignes()), DeuxLignes()); });
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                             QStringLiteral("INSERT INTO MEMOIRES %")));
    state->dm->CommitTrans();
    t.join();
    ASSERT_EQ(second.issue, IssueMemoire::Sauve) << second.message.toStdString();
    EXPECT_EQ(Entier("SELECT NUMERO FROM MEMOIRES WHERE MEMOIRE_ID = :I", {{"I", premier}}), 1);
    EXPECT_EQ(Entier("SELECT NUMERO FROM MEMOIRES WHERE MEMOIRE_ID = :I", {{"I", second.id}}), 2);

    // Both press "Editer": the second is told another user is printing, and nothing of his is kept.
    TResultatEdition pendant;
    const TResultatEdition r = dm->Editer([&](const std::vector<std::int64_t>&) {
        pendant = dmAutre.Editer([](const std::vector<std::int64_t>&) { return true; });
        return true;
    });
    EXPECT_EQ(r.issue, IssueEdition::Editee);
    EXPECT_EQ(pendant.issue, IssueEdition::Occupee);
    EXPECT_EQ(pendant.message, TexteEditionOccupee());
    EXPECT_TRUE(pendant.message.endsWith(QStringLiteral(" Pensez à rafraîchir votre affichage.")));

    // One user modifies a mémoire the other edited since it was opened: told, nothing written.
    ASSERT_EQ(dm->Valider().issue, IssueMemoire::Sauve);
    const std::int64_t ouvert = Ajouter(*dm);
    EXPECT_EQ(dmAutre.Lire(ouvert).id, ouvert);  // opened by the other user
    ASSERT_EQ(dm->Editer([](const std::vector<std::int64_t>&) { return true; }).issue, IssueEdition::Editee);
    std::vector<TLigneMemoire> une = {{1, M("3"), M("10.25"), {}}};
    const TResultatMemoire m = dmAutre.Enregistrer(1, ouvert, {}, Saisie(une), une);
    EXPECT_EQ(m.issue, IssueMemoire::Refuse);
    EXPECT_EQ(m.message, TexteMemoireEditeEntreTemps());
    EXPECT_EQ(db::ScalarCurrency(Base(), QStringLiteral("SELECT MONTANT FROM MEMOIRES WHERE MEMOIRE_ID = :I"), {{"I", ouvert}})
                  .toString(2),
              QStringLiteral("16.00"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES_PRESTATIONS WHERE MEMOIRE_ID = :I", {{"I", ouvert}}), 2);
    // Nor may the other user delete it: told it was edited, the mémoire and its lines stay.
    const TResultatMemoire s = dmAutre.Supprimer(ouvert);
    EXPECT_EQ(s.issue, IssueMemoire::Echoue);
    EXPECT_EQ(s.message, TexteMemoireEditeNonSupprimable());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES_PRESTATIONS WHERE MEMOIRE_ID = :I", {{"I", ouvert}}), 2);
    EXPECT_FALSE(autre.dm->InTransaction());
}

// Deleting the only mémoire of a budget line opened for it takes the line away with it.
TEST_F(Memoires, DeletingTheOnlyMemoireOfALineOpenedForItRemovesTheLine) {
    TImputationMemoire srh;
    srh.ouvrir = true;
    srh.serviceReferenceId = 3;
    srh.compteReferenceId = 7068;
    Memoire(100, 1, " ", 1);  // keeps line 1, which it is charged to
    const TResultatMemoire r = dm->Enregistrer(0, -1, srh, Saisie(DeuxLignes()), DeuxLignes());
    ASSERT_EQ(r.issue, IssueMemoire::Sauve) << r.message.toStdString();
    const std::int64_t ouverte = Entier("SELECT IMPUTATION_ID FROM MEMOIRES WHERE MEMOIRE_ID = :I", {{"I", r.id}});
    ASSERT_EQ(dm->Supprimer(r.id).issue, IssueMemoire::Sauve);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS WHERE IMPUTATION_ID = :I", {{"I", ouverte}}), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS WHERE IMPUTATION_ID = 1"), 1);
}

}  // namespace
