// Corrections of mémoires on a small budget: the state each one starts from and keeps, the totals,
// the checks of the save, the edition of exactly what was printed, and two users at once.
#include <gtest/gtest.h>

#include <functional>

#include <stdexcept>

#include <thread>

#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/revenues/rectificatifs/rectificatifs.h"
#include "pilvo/revenues/tests/revenues_fixture.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::rectificatifs;
using namespace qor::pilvo::revenues::testing;

namespace {

// Mémoire 42 (id 900, client DURAND, budget line 1 AP 7067) bills 2 × "Location salle" at 40.00 and
// 1 × "Photocopies" at 5.00 = 85.00, carried by revenue order 600; mémoire 43 (id 901, budget line 4
// VS 7067) bills 1 × "Photocopies", not on an order yet.
void CreerMemoiresEmis() {
    CreerBudgetRecettes();
    Sql("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"ORDRES_ANNUL_RECETTES", "W_FLAGS"}) Base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    Sql("SET FOREIGN_KEY_CHECKS = 1");
    for (const char* s : {
             "INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (1, 'Location salle', 40), "
             "(2, 'Photocopies', 5), (3, 'Repas', 12.40), (4, 'Goûter', 7.35)",
             "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM) VALUES (1, 'DURAND')",
             "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES "
             "(600, '0750001A', 1, 85), (601, '0750001A', 2, 40)",
             "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, CLIENT_MEMOIRE_ID, IMPUTATION_ID, "
             "ORDRE_RECETTES_ID, EDITION) VALUES (900, '0750001A', 42, 85, 1, 1, 600, 'O'), "
             "(901, '0750001A', 43, 5, 1, 4, NULL, 'O')",
             "INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (900, 1, 2), (900, 2, 1), (901, 2, 1)",
         })
        Sql(s);
}

class Rectificatifs : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerMemoiresEmis();
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmRectificatifs>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    }
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // A new correction of mémoire 42 where "Location salle" becomes `salles`.
    TResultatRectificatif Creer(const char* salles, TdmRectificatifs* sur = nullptr) {
        TdmRectificatifs& d = sur ? *sur : *dm;
        const TEtatRectificatif e = d.EtatPourCreation(900);
        std::vector<TLigneRectificatif> l = e.lignes;
        for (TLigneRectificatif& x : l)
            if (x.prestationId == 1) x.nombre = M(salles);
        return d.Enregistrer(0, -1, e, l);
    }
    QString Etat(std::int64_t id) {
        return db::ScalarString(Base(), "SELECT CONCAT(NUMERO, ':', CAST(MONTANT AS SIGNED), ':', CAST(NOUVEAU_MONTANT AS SIGNED), ':', "
                                        "COALESCE(BASE_RECTIFS_MEMOIRE_ID, 0) > 0, ':', TRIM(EDITION)) "
                                        "FROM RECTIFS_MEMOIRE WHERE RECTIFS_MEMOIRE_ID = :R",
                                {{"R", static_cast<long long>(id)}});
    }
    bool Eligible(std::int64_t memoire) {
        for (const TMemoireEligible& m : dm->MemoiresEligibles())
            if (m.memoireId == memoire) return true;
        return false;
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmRectificatifs> dm;
};

TEST_F(Rectificatifs, EachStartsFromTheLatestCorrectionCarriedIntoAnOrderNotRejected) {
    EXPECT_TRUE(Eligible(900));
    EXPECT_FALSE(Eligible(901));  // not on an order
    const TEtatRectificatif e = dm->EtatPourCreation(900);
    EXPECT_EQ(e.baseId, 0);
    EXPECT_EQ(e.totalPrecedent, M("85"));
    ASSERT_EQ(e.lignes.size(), 2u);
    EXPECT_EQ(e.lignes[0].nom, "Location salle");

    const TResultatRectificatif r1 = Creer("3");
    ASSERT_EQ(r1.issue, IssueRectificatif::Sauve) << r1.message.toStdString();
    EXPECT_EQ(Etat(r1.id), "1:40:125:0:");
    // A positive correction counts in its mémoire's budget line while it waits.
    EXPECT_EQ(EnCours(1), "40.00");
    EXPECT_FALSE(Eligible(900));  // its latest correction waits for its order

    // Once the first is on an order, the second starts from it.
    Sql("UPDATE RECTIFS_MEMOIRE SET ORDRE_RECETTES_ID = 601, EDITION = 'O'");
    EXPECT_TRUE(Eligible(900));
    const TResultatRectificatif r2 = Creer("1");
    ASSERT_EQ(r2.issue, IssueRectificatif::Sauve) << r2.message.toStdString();
    EXPECT_EQ(Etat(r2.id), "2:-80:45:1:");

    // The first one's order is rejected: the second keeps its base for a modification (its
    // difference stays against 125.00), and a third starts again from the mémoire.
    Sql("UPDATE ORDRES_RECETTES SET REJET_ID = 7 WHERE ORDRE_RECETTES_ID = 601");
    TEtatRectificatif e2 = dm->EtatDuRectificatif(r2.id);
    EXPECT_EQ(e2.totalPrecedent, M("125"));
    for (TLigneRectificatif& x : e2.lignes)
        if (x.prestationId == 1) {
            EXPECT_EQ(x.nombrePrecedent, M("3"));
            x.nombre = M("2");
        }
    EXPECT_EQ(dm->InfosRectificatifCourantInchangees(r2.id, 0), 0);  // as its dialog opens it
    ASSERT_EQ(dm->Enregistrer(1, r2.id, e2, e2.lignes).issue, IssueRectificatif::Sauve);
    EXPECT_EQ(Etat(r2.id), "2:-40:85:1:");
    Sql("UPDATE RECTIFS_MEMOIRE SET ORDRE_ANNUL_RECETTE_ID = 1, EDITION = 'O' WHERE RECTIFS_MEMOIRE_ID = " +
        QByteArray::number(static_cast<long long>(r2.id)));
    Sql("INSERT INTO ORDRES_ANNUL_RECETTES (ORDRE_ANNUL_RECETTE_ID, ETABLISSEMENT_ID, NUMERO, REJET_ID) VALUES "
        "(1, '0750001A', 1, 8)");
    const TEtatRectificatif e3 = dm->EtatPourCreation(900);
    EXPECT_EQ(e3.baseId, 0);
    EXPECT_EQ(e3.totalPrecedent, M("85"));
    const TResultatRectificatif r3 = Creer("4");
    ASSERT_EQ(r3.issue, IssueRectificatif::Sauve);
    EXPECT_EQ(Etat(r3.id), "3:80:165:0:");
}

TEST_F(Rectificatifs, TheTotalRoundsEachLineThenTheSumToTheUnit) {
    struct Cas {
        std::vector<std::pair<const char*, const char*>> lignes;  // cost, quantity
        const char* total;
    };
    for (const Cas& c : std::vector<Cas>{{{{"12.40", "1"}, {"7.35", "1"}}, "20.00"},
                                         {{{"3.50", "-1"}}, "-4.00"},
                                         {{{"2.50", "1"}}, "3.00"},
                                         {{{"0.49", "1"}}, "0.00"},
                                         {{{"40", "0"}}, "0.00"}}) {
        std::vector<TLigneRectificatif> l;
        for (const auto& [cout, n] : c.lignes) {
            TLigneRectificatif x;
            x.coutUnitaire = M(cout);
            x.nombre = M(n);
            l.push_back(x);
        }
        EXPECT_EQ(TdmRectificatifs::Total(l, 2).toString(2), c.total);
    }
}

TEST_F(Rectificatifs, ASaveOnAServiceGoneOrRepricedWritesNothing) {
    struct Cas {
        const char* nom;
        const char* sql;
        std::int64_t prestation;
    };
    for (const Cas& c : std::vector<Cas>{{"service gone", nullptr, 99},
                                         {"cost changed", "UPDATE PRESTATIONS SET COUT_UNITAIRE = 41 WHERE PRESTATION_ID = 1", 1}}) {
        SCOPED_TRACE(c.nom);
        CreerMemoiresEmis();
        const TEtatRectificatif e = dm->EtatPourCreation(900);
        std::vector<TLigneRectificatif> l = e.lignes;
        TLigneRectificatif ajout;
        ajout.prestationId = c.prestation;
        ajout.nombre = M("1");
        ajout.coutUnitaire = M("40");
        ajout.ajoutee = true;
        if (c.prestation == 99) l.push_back(ajout);
        if (c.sql) Sql(c.sql);
        const TResultatRectificatif r = dm->Enregistrer(0, -1, e, l);
        EXPECT_EQ(r.issue, IssueRectificatif::Echoue);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_MEMOIRE"), 0);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_PRESTATIONS"), 0);
    }
}

// A negative quantity would reduce the mémoire of 80 by 160: the save refuses it whatever sends it,
// and writes nothing; zero is accepted.
TEST_F(Rectificatifs, ANegativeQuantityIsRefusedAndZeroAccepted) {
    const TResultatRectificatif r = Creer("-2");
    EXPECT_EQ(r.issue, IssueRectificatif::Refuse);
    EXPECT_EQ(r.message, QString::fromUtf8("Le nombre de prestation doit être positif ou nul"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_MEMOIRE"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_PRESTATIONS"), 0);
    const TResultatRectificatif zero = Creer("0");
    ASSERT_EQ(zero.issue, IssueRectificatif::Sauve) << zero.message.toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_PRESTATIONS WHERE PRESTATION_ID = 1 AND NOMBRE = 0"), 1);
}

TEST_F(Rectificatifs, RefusalsWriteNothingAndKeepTheDialogOpen) {
    const TResultatRectificatif r1 = Creer("3");
    ASSERT_EQ(r1.issue, IssueRectificatif::Sauve);
    // A second one on the same mémoire while the first waits.
    const TEtatRectificatif e = dm->EtatPourCreation(900);
    EXPECT_EQ(dm->Enregistrer(0, -1, e, e.lignes).message, textes::RectificatifCree());
    // Printed corrections await validation: no new one on another mémoire, and the printed one
    // cannot change.
    Sql("UPDATE RECTIFS_MEMOIRE SET EDITION = 'N', ORDRE_RECETTES_ID = 601");
    Sql("UPDATE MEMOIRES SET ORDRE_RECETTES_ID = 601 WHERE MEMOIRE_ID = 901");
    const TEtatRectificatif autre = dm->EtatPourCreation(901);
    const TResultatRectificatif r = dm->Enregistrer(0, -1, autre, autre.lignes);
    EXPECT_EQ(r.issue, IssueRectificatif::Refuse);
    EXPECT_EQ(r.message, textes::EditesNonValides());
    const TEtatRectificatif e1 = dm->EtatDuRectificatif(r1.id);
    EXPECT_EQ(dm->Enregistrer(1, r1.id, e1, e1.lignes).message, textes::EditeEntreTemps());
    EXPECT_EQ(dm->Supprimer(r1.id).issue, IssueRectificatif::Refuse);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_MEMOIRE"), 1);
    EXPECT_EQ(Etat(r1.id), "1:40:125:0:N");
}

TEST_F(Rectificatifs, TheEditionMovesExactlyWhatWasPrinted) {
    const TResultatRectificatif a = Creer("3");
    // A correction on VS's mémoire, which a user restricted to AP does not see.
    Sql("UPDATE MEMOIRES SET ORDRE_RECETTES_ID = 601 WHERE MEMOIRE_ID = 901");
    const TEtatRectificatif ev = dm->EtatPourCreation(901);
    std::vector<TLigneRectificatif> lv = ev.lignes;
    lv[0].nombre = M("2");
    const TResultatRectificatif b = dm->Enregistrer(0, -1, ev, lv);
    ASSERT_EQ(b.issue, IssueRectificatif::Sauve);

    // Preview closed unprinted: nothing moves.
    EXPECT_EQ(dm->Editer([](const std::vector<std::int64_t>&) { return false; }).issue,
              IssueEditionRectificatifs::NonImprimee);
    EXPECT_EQ(Etat(a.id), "1:40:125:0:");

    Sql("DELETE FROM PROFILS_POUR_SERVICES");
    Sql("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 1)");
    TdmRectificatifs restreint(*state->dm, state->Context(), TRestrictionsUtilisateur{7, 0, 0});
    std::vector<std::int64_t> imprimes;
    const TResultatEditionRectificatifs r = restreint.Editer([&](const std::vector<std::int64_t>& ids) {
        imprimes = ids;
        return true;
    });
    ASSERT_EQ(r.issue, IssueEditionRectificatifs::Editee);
    EXPECT_EQ(imprimes, std::vector<std::int64_t>{a.id});
    EXPECT_EQ(Etat(a.id), "1:40:125:0:N");
    EXPECT_EQ(Etat(b.id), "1:5:10:0:");
    ASSERT_EQ(dm->Valider().issue, IssueRectificatif::Sauve);
    EXPECT_EQ(Etat(a.id), "1:40:125:0:O");
    EXPECT_EQ(Etat(b.id), "1:5:10:0:");
    EXPECT_EQ(dm->Liste().size(), 1u);
}

// A print or a base that fails gives the edition back whole and says what failed: the states roll
// back and the establishment's flag is free for the next edition.
TEST_F(Rectificatifs, AFailedPrintLeavesTheEditionFree) {
    const TResultatRectificatif a = Creer("3");
    for (const EchecEdition& c : EchecsEdition(state->dm->MyConnection(), "RECTIFS_MEMOIRE")) {
        const TResultatEditionRectificatifs r = dm->Editer(c.imprimer);
        EXPECT_EQ(r.issue, IssueEditionRectificatifs::Echouee);
        EXPECT_TRUE(r.message.startsWith(textes::EditionImpossible() + QStringLiteral("\r"))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(c.cause)) << r.message.toStdString();
        EXPECT_TRUE(r.rectificatifs.empty());
        EXPECT_EQ(Etat(a.id), "1:40:125:0:");
        EXPECT_FALSE(state->dm->InTransaction());
    }
    EXPECT_EQ(dm->Editer([](const std::vector<std::int64_t>&) { return true; }).issue, IssueEditionRectificatifs::Editee);
    EXPECT_EQ(Etat(a.id), "1:40:125:0:N");
}

TEST_F(Rectificatifs, TwoUsersCreateOnOneMemoireAndPressEditerAtOnce) {
    qor::testing::ProgramState autre;
    TdmRectificatifs dmAutre(*autre.dm, autre.Context(), TRestrictionsUtilisateur{});

    // The first holds the mémoire in its save; the second waits, then finds the first one's correction.
    state->dm->StartTrans(true);
    ASSERT_TRUE(db::Exists(state->dm->MyConnection(), "SELECT 1 FROM MEMOIRES WHERE MEMOIRE_ID = 900 FOR UPDATE"));
    const TEtatRectificatif e = dm->EtatPourCreation(900);
    std::vector<TLigneRectificatif> l = e.lignes;
    l[0].nombre = M("3");
    const std::int64_t premier = dm->AjouterRectificatif(e, TdmRectificatifs::Total(l, 2), l);
    const TEtatRectificatif eAutre = dmAutre.EtatPourCreation(900);
    TResultatRectificatif second;
    std::thread t([&] { second = dmAutre.Enregistrer(0, -1, eAutre, eAutre.lignes); });
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                             QStringLiteral("SELECT 1 FROM MEMOIRES%")));
    state->dm->CommitTrans();
    t.join();
    EXPECT_EQ(second.issue, IssueRectificatif::Refuse);
    EXPECT_EQ(second.message, textes::RectificatifCree());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_MEMOIRE"), 1);

    // Both press "Editer": while the first prints, the second is told another user is doing it.
    TResultatEditionRectificatifs deuxieme;
    const TResultatEditionRectificatifs r = dm->Editer([&](const std::vector<std::int64_t>&) {
        deuxieme = dmAutre.Editer([](const std::vector<std::int64_t>&) { return true; });
        return true;
    });
    EXPECT_EQ(r.issue, IssueEditionRectificatifs::Editee);
    EXPECT_EQ(r.rectificatifs, std::vector<std::int64_t>{premier});
    EXPECT_EQ(deuxieme.issue, IssueEditionRectificatifs::Occupee);
    EXPECT_EQ(deuxieme.message, textes::EditionOccupee());
    EXPECT_TRUE(deuxieme.message.endsWith(QStringLiteral(" Pensez à rafraîchir votre affichage.")));
}

}  // namespace
