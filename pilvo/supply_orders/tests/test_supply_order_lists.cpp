// The order list and its lookups against the base: which orders are listed, what the amount and
// number columns show, the selection values, and what two users working at once get.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "framework/message_dialog.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::supply_orders;
using namespace qor::pilvo::market;
using namespace qor::testing;

namespace {

// The listed rows as "id:number text:amount text:edition".
QStringList lignes(Tdmapprovisionnement& dm) {
    QStringList l;
    dm.tqGrilleVisuAppros.FetchAll();
    for (dm.tqGrilleVisuAppros.First(); !dm.tqGrilleVisuAppros.Eof(); dm.tqGrilleVisuAppros.Next())
        l << dm.tqGrilleVisuAppros.FieldByName(QStringLiteral("APPROVISIONNEMENT_ID")).AsString() + QLatin1Char(':') +
                 dm.tqGrilleVisuAppros.FieldByName(QStringLiteral("NUMERO")).DisplayText() + QLatin1Char(':') +
                 dm.tqGrilleVisuAppros.FieldByName(QStringLiteral("MONTANT_IMPSEL")).AsCurrency().toString(2) +
                 QLatin1Char(':') + dm.tqGrilleVisuAppros.FieldByName(QStringLiteral("DATE_EDITION")).DisplayText();
    return l;
}

// A second workstation: its own main data module and connection.
struct Poste {
    std::unique_ptr<TdmMain> dm = std::make_unique<TdmMain>();
    std::unique_ptr<Tdmapprovisionnement> appro;
    explicit Poste(const SessionContext& s) {
        dm->SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
        dm->OpenConnection(TestDatabase::Instance().AppParams());
        appro = std::make_unique<Tdmapprovisionnement>(*dm, s);
    }
    ~Poste() {
        appro.reset();
        dm->CloseConnection();
    }
};

class SupplyOrderLists : public ::testing::Test {
  protected:
    void SetUp() override {
        SemerApprovisionnements(base());
        base().Execute("DELETE FROM PROFILS_POUR_SERVICES WHERE RESTRICTION_SERVICE_ID = 6801");
        base().Execute("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (6801, 68001)");
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<Tdmapprovisionnement>(*state->dm, state->Context());
    }
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<Tdmapprovisionnement> dm;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

}  // namespace

// Listed: every order not validated with at least one article line; its number with the series code
// and " (ant.)" for an anticipated one; the budget-line total, or under kind 3 only the selected
// service's lines; a restricted user loses every order with one line he may not see.
TEST_F(SupplyOrderLists, TheListShowsTheOrdersTheUserMayWorkOn) {
    Appro(base(), 68501, 68001, "N", "1");                   // AP 10 + VS 5
    ImputationAppro(base(), 68501, 68501, 68001, "10");
    ImputationAppro(base(), 68502, 68501, 68002, "5");
    Appro(base(), 68502, 68001, "N", "2", nullptr, nullptr);  // no article line: never listed
    ImputationAppro(base(), 68503, 68502, 68001, "7");
    Appro(base(), 68503, 68001, "N", "3", "O");              // validated: never listed
    Appro(base(), 68504, 68001, "N", "4", "N");              // printed
    ImputationAppro(base(), 68504, 68504, 68001, "4");
    Appro(base(), 68505, 68001, "O", "1");                   // anticipated, AP only
    ImputationAppro(base(), 68505, 68505, 68001, "3");
    Appro(base(), 68506, 68002, "T", "2");                   // sent, other series
    ImputationAppro(base(), 68506, 68506, 68002, "8");

    struct Cas {
        const char* nom;
        int selection;
        const char* valeur;
        const char* filtre;
        int restriction;
        QStringList attendu;
    };
    const Cas cas[] = {
        {"all",
         0,
         "",
         "-1",
         0,
         {"68501:BC - 1:15.00:Non", "68504:BC - 4:4.00:Oui", "68505:BC - 1 (ant.):3.00:Non", "68506:FS - 2 (ant.):8.00:Non"}},
        {"service AP, its lines' amount", 3, "68001", "68001", 0, {"68501:BC - 1:10.00:Non", "68504:BC - 4:4.00:Oui", "68505:BC - 1 (ant.):3.00:Non"}},
        {"series FS", 8, "68002", "-1", 0, {"68506:FS - 2 (ant.):8.00:Non"}},
        {"restricted to AP", 0, "", "-1", 6801, {"68504:BC - 4:4.00:Oui", "68505:BC - 1 (ant.):3.00:Non"}},
        {"one budget line", 6, "68002", "68002", 0, {"68501:BC - 1:5.00:Non", "68506:FS - 2 (ant.):8.00:Non"}},
    };
    for (const Cas& c : cas) {
        dm->SetRestrictions(c.restriction, 0, 0);
        dm->PreparerListe(c.selection, QString::fromLatin1(c.valeur), 0, QString::fromLatin1(c.filtre));
        dm->tqGrilleVisuAppros.Open();
        EXPECT_EQ(lignes(*dm), c.attendu) << c.nom;
    }
    dm->SetRestrictions(0, 0, 0);
    dm->PreparerListe(0, QString(), 2);
    dm->tqGrilleVisuAppros.Open();
    dm->PositionnerAppro(68505);
    EXPECT_EQ(dm->GetApproCourant(), 68505);
    dm->PositionnerAppro(99999);
    EXPECT_EQ(dm->GetApproCourant(), dm->tqGrilleVisuAppros.FieldByName(QStringLiteral("APPROVISIONNEMENT_ID")).AsLargeInt());
}


// The general print under a budget-line kind shows each order's selected budget lines only, with the
// order's total of those lines; without one, every line and the order's whole total.
TEST_F(SupplyOrderLists, TheGeneralPrintOfABudgetLineSelectionShowsItsLinesAndTheirTotal) {
    Appro(base(), 68501, 68001, "N", "1");  // AP 10 + VS 5
    ImputationAppro(base(), 68501, 68501, 68001, "10");
    ImputationAppro(base(), 68502, 68501, 68002, "5");
    struct Cas {
        const char* nom;
        int selection;
        const char* valeur;
        QStringList attendu;  // "service:line amount:order total"
    };
    const Cas cas[] = {
        {"all", 0, "-1", {"AP:10.00:15.00", "VS:5.00:15.00"}},
        {"service AP", 3, "68001", {"AP:10.00:10.00"}},
        {"budget line VS", 6, "68002", {"VS:5.00:5.00"}},
    };
    for (const Cas& c : cas) {
        dm->PreparerEditionListe(c.selection, QString::fromLatin1(c.valeur), 0, 0);
        db::Query& q = dm->tqListeApprovisionnements;
        q.Open();
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName(QStringLiteral("SERVICE")).AsString() + QLatin1Char(':') +
                     q.FieldByName(QStringLiteral("MONTANT")).AsCurrency().toString(2) + QLatin1Char(':') +
                     q.FieldByName(QStringLiteral("MONTANT_SEL")).AsCurrency().toString(2);
        q.Close();
        EXPECT_EQ(l, c.attendu) << c.nom;
    }
}
// The selection values: kind 0 none; the others the distinct values of the listed orders.
TEST_F(SupplyOrderLists, SelectionValuesComeFromTheOrdersNotValidated) {
    Appro(base(), 68601, 68001, "N", "1");
    ImputationAppro(base(), 68601, 68601, 68001, "10");
    Appro(base(), 68602, 68002, "N", "1", "O");
    ImputationAppro(base(), 68602, 68602, 68002, "10");
    EXPECT_TRUE(dm->RemplirValeursSelectionAppros(0).empty());
    auto textes = [&](int kind) {
        QStringList l;
        for (const auto& v : dm->RemplirValeursSelectionAppros(kind)) l << v.id + QLatin1Char('=') + v.texte;
        return l;
    };
    EXPECT_EQ(textes(1), QStringList{QStringLiteral("68001=PAPETERIE")});
    EXPECT_EQ(textes(3), QStringList{QStringLiteral("68001=AP - Activités pédagogiques")});
    EXPECT_EQ(textes(6), QStringList{QStringLiteral("68001=AP - PEDA - 0LAB")});
    EXPECT_EQ(textes(8), QStringList{QStringLiteral("68001=BC - Bons de commande")});
}

// Another user changed or deleted the order since the list was read: the check says so.
TEST_F(SupplyOrderLists, AnOrderChangedOrDeletedMeanwhileIsNoticed) {
    Appro(base(), 68701, 68001, "N", "1");
    ImputationAppro(base(), 68701, 68701, 68001, "10");
    dm->PreparerListe(0, QString(), 0);
    dm->tqGrilleVisuAppros.Open();
    EXPECT_EQ(dm->InfosApprovisionnementCourantInchangees(), 0);
    base().Execute("UPDATE APPROVISIONNEMENTS SET REFERENCE = '  Réf  ' WHERE APPROVISIONNEMENT_ID = 68701");
    EXPECT_EQ(dm->InfosApprovisionnementCourantInchangees(), 0) << "blanks around the reference are ignored";
    base().Execute("UPDATE APPROVISIONNEMENTS SET REFERENCE = 'Autre' WHERE APPROVISIONNEMENT_ID = 68701");
    EXPECT_EQ(dm->InfosApprovisionnementCourantInchangees(), 1);
    base().Execute("UPDATE APPROVISIONNEMENTS SET CONFIRME = 'O' WHERE APPROVISIONNEMENT_ID = 68701");
    EXPECT_EQ(dm->InfosApprovisionnementCourantInchangees(), 3);
    base().Execute("DELETE FROM APPROVISIONNEMENTS_ARTICLES WHERE APPROVISIONNEMENT_ID = 68701");
    EXPECT_EQ(dm->InfosApprovisionnementCourantInchangees(), 2);
}

// Two users create in one series at once: the second waits for the first one's number and takes the
// next; both split onto one nomenclature pair and both amounts count.
TEST_F(SupplyOrderLists, TwoUsersCreatingInOneSeriesGetDistinctNumbersAndBothCount) {
    Poste autre(state->Context());
    TAffectationMarche split;
    auto& l = split.Ajouter();
    l.SetRubriqueMarcheId(1);
    l.SetProcedureAchatId(1);
    l.SetEPCP(QStringLiteral("O"));
    l.SetMontant(montant("100"));
    TApprovisionnement a = Entete();
    a.marche = QStringLiteral("O");
    a.affectation = &split;

    // The first user's creation is written but not yet committed when the second one saves.
    state->dm->StartTrans(true);
    const std::int64_t premier = dm->AjouterApprovisionnementRecep(a, false);
    dm->AjouterArticlesAppro(premier, {Article("Ramette", "1", "100", "0", "0")});
    auto second = std::async(std::launch::async, [&] {
        budget::TImputationList vide(autre.dm->MyConnection());
        return autre.appro->EnregistrerApprovisionnement(-1, a, {Article("Ramette", "1", "100", "0", "0")}, vide);
    });
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(800)), std::future_status::timeout)
        << "the second creation waits for the series";
    state->dm->CommitTransEx(EDBMAJCumul(EConcurrence::Texte()));
    const auto r = second.get();
    ASSERT_EQ(r.resultat.issue, IssueSauvegarde::Sauvee) << r.resultat.message.toStdString();
    EXPECT_EQ(db::ScalarString(base(), QStringLiteral("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM APPROVISIONNEMENTS "
                                                      "WHERE SERIE_ID = 68001")),
              QStringLiteral("1,2"));
    EXPECT_EQ(db::ScalarCurrency(base(), QStringLiteral("SELECT ENGAGE_EPCP FROM NOMENCLATURES_MARCHES WHERE "
                                                        "NOMENCLATURE_MARCHE_ID = 1")),
              montant("200"));
}

// A delivery point another user put on an order meanwhile cannot be deleted; one no order uses can.
TEST_F(SupplyOrderLists, ADeliveryPointUsedMeanwhileIsNotDeleted) {
    const std::int64_t libre = dm->AjouterPointLivraison(QStringLiteral("Cuisine"));
    dm->PreparerGrilleParam(QStringLiteral("TABLIVRAISON"));
    dm->tqGrilleVisuParam.Open();
    dm->PositionnerParam(68001);
    {
        Poste autre(state->Context());
        budget::TImputationList vide(autre.dm->MyConnection());
        const auto r = autre.appro->EnregistrerApprovisionnement(-1, Entete(), {Article("Ramette", "1", "1", "0", "0")}, vide);
        ASSERT_EQ(r.resultat.issue, IssueSauvegarde::Sauvee);
    }
    try {
        dm->SupprimerParametre(TParametre::PointLivraison);
        ADD_FAILURE() << "deleted a delivery point in use";
    } catch (const EDBMAJImpossible& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Mise à jour de la BD impossible"));
    }
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM POINTS_LIVRAISON WHERE POINT_LIVRAISON_ID = 68001")), 1);
    dm->PositionnerParam(libre);
    dm->SupprimerParametre(TParametre::PointLivraison);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM POINTS_LIVRAISON WHERE POINT_LIVRAISON_ID = ") + QString::number(libre)), 0);
}
