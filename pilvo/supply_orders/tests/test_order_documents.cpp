// The validation of the edited orders into commitments against the base: one commitment "BC-n" per
// edited order of a series with commitment, with its budget lines and split, the counters moved once
// (by the commitment lines' triggers, the nomenclature not at all), an anticipated order left edited,
// a number already used leaving its order edited while the others go through, a second validation
// finding nothing, an incomplete anticipated split and another user's lock writing nothing; two
// workstations saving, editing and validating the same orders at once, nothing done twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "pilvo/supply_orders/order_documents.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

QString etats() {
    return texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', APPROVISIONNEMENT_ID, COALESCE(CONFIRME, '-'), "
                                "COALESCE(DATE_EDITION, '-')) ORDER BY APPROVISIONNEMENT_ID) FROM APPROVISIONNEMENTS"));
}

class OrderDocuments : public ::testing::Test {
  protected:
    void SetUp() override {
        SemerApprovisionnements(base());
        base().Execute("DELETE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID IN (SELECT ENGAGEMENT_ID FROM ENGAGEMENTS "
                       "WHERE ETABLISSEMENT_ID = '0750001A')");
        base().Execute("DELETE FROM ENGAGEMENT_SUR_MARCHE WHERE ENGAGEMENT_ID IN (SELECT ENGAGEMENT_ID FROM ENGAGEMENTS "
                       "WHERE ETABLISSEMENT_ID = '0750001A')");
        base().Execute("DELETE FROM ENGAGEMENTS WHERE ETABLISSEMENT_ID = '0750001A'");
        base().Execute("UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = 0 WHERE IMPUTATION_ID IN (68001, 68002)");
        state = std::make_unique<ProgramState>();
        docs = std::make_unique<TdmDocAppros>(*state->dm, state->Context());
    }
    void TearDown() override {
        docs.reset();
        state.reset();
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmDocAppros> docs;
};

}  // namespace

TEST_F(OrderDocuments, EditedOrdersBecomeCommitmentsOnceAndADuplicateNumberStaysEdited) {
    Appro(base(), 68501, 68001, "N", "1", "N", "32.40");
    ImputationAppro(base(), 68501, 68501, 68001, "20.00");
    ImputationAppro(base(), 68502, 68501, 68002, "12.40");
    base().Execute("UPDATE APPROVISIONNEMENTS SET MARCHE = 'O' WHERE APPROVISIONNEMENT_ID = 68501");
    base().Execute("INSERT INTO APPROV_SUR_MARCHE (APPROVISIONNEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
                   "(68501, 1, 'O', 32.40)");
    Appro(base(), 68502, 68002, "N", "1", "N");         // series without commitment: validated, no commitment
    Appro(base(), 68503, 68001, "O", "2", "N");         // anticipated: stays edited
    Appro(base(), 68504, 68001, "N", "3", "N");         // its number is taken: stays edited
    ImputationAppro(base(), 68504, 68504, 68001, "10");
    Appro(base(), 68505, 68001, "N", "4");              // not edited: untouched
    base().Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO) VALUES (68599, '0750001A', 'BC-3')");
    const QString nomenclature =
        texte(QStringLiteral("SELECT CONCAT_WS('|', ENGAGE_EPCP, ENGAGE_NON_PREVU) FROM NOMENCLATURES_MARCHES "
                             "WHERE NOMENCLATURE_MARCHE_ID = 1"));

    const TResultatValidation r = docs->ValiderApprosEdites();
    ASSERT_EQ(r.issue, TResultatValidation::Issue::Validee) << r.message.toStdString();
    EXPECT_EQ(r.engagements, 1);
    EXPECT_EQ(r.validees, 2);
    EXPECT_EQ(r.echecs, QStringList{QStringLiteral("BC-3")});
    EXPECT_EQ(r.message, TdmDocAppros::TexteDoublons());
    EXPECT_EQ(etats(), QStringLiteral("68501:O:2024-03-15,68502:O:2024-03-15,68503:N:2024-03-01,68504:N:2024-03-01,"
                                      "68505:-:-"));
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS('|', NUMERO, DATE_SAISIE, REFERENCE, FOURNISSEUR_ID, MARCHE, "
                                   "LIQUIDATION_TOTALE) FROM ENGAGEMENTS WHERE APPROVISIONNEMENT_ID = 68501")),
              QStringLiteral("BC-1|2024-03-01|Réf|68001|O|N"));
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', I.IMPUTATION_ID, I.MONTANT, I.MONTANT_DISPONIBLE) "
                                   "ORDER BY I.IMPUTATION_ID) FROM ENGAGEMENT_IMPUTE I JOIN ENGAGEMENTS E ON "
                                   "E.ENGAGEMENT_ID = I.ENGAGEMENT_ID WHERE E.APPROVISIONNEMENT_ID = 68501")),
              QStringLiteral("68001:20.0000:20.0000,68002:12.4000:12.4000"));
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS('|', M.NOMENCLATURE_MARCHE_ID, M.EPCP, M.MONTANT) FROM "
                                   "ENGAGEMENT_SUR_MARCHE M JOIN ENGAGEMENTS E ON E.ENGAGEMENT_ID = M.ENGAGEMENT_ID "
                                   "WHERE E.APPROVISIONNEMENT_ID = 68501")),
              QStringLiteral("1|O|32.4000"));
    // The budget lines' counters moved once, by the commitment lines; the nomenclature not at all.
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(ENGAGEMENTS_EN_COURS ORDER BY IMPUTATION_ID) FROM IMPUTATIONS "
                                   "WHERE IMPUTATION_ID IN (68001, 68002)")),
              QStringLiteral("20.0000,12.4000"));
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS('|', ENGAGE_EPCP, ENGAGE_NON_PREVU) FROM "
                                   "NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = 1")),
              nomenclature);

    // Nothing left to validate but the order whose number is taken: still refused, nothing twice.
    const TResultatValidation encore = docs->ValiderApprosEdites();
    EXPECT_EQ(encore.engagements, 0);
    EXPECT_EQ(encore.validees, 0);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ENGAGEMENTS WHERE APPROVISIONNEMENT_ID IS NOT NULL")), 1);
    EXPECT_FALSE(state->dm->InTransaction());
}

// An anticipated market order without its split blocks the whole validation.
TEST_F(OrderDocuments, AnIncompleteAnticipatedSplitWritesNothing) {
    Appro(base(), 68501, 68001, "N", "1", "N");
    ImputationAppro(base(), 68501, 68501, 68001, "10");
    Appro(base(), 68502, 68001, "O", "2", "N");
    base().Execute("UPDATE APPROVISIONNEMENTS SET MARCHE = 'O' WHERE APPROVISIONNEMENT_ID = 68502");
    const QString avant = etats();
    const TResultatValidation r = docs->ValiderApprosEdites();
    EXPECT_EQ(r.issue, TResultatValidation::Issue::Incomplete);
    EXPECT_EQ(r.message, TdmDocAppros::TexteIncomplet());
    EXPECT_EQ(etats(), avant);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ENGAGEMENTS WHERE ETABLISSEMENT_ID = '0750001A'")), 0);
    EXPECT_FALSE(state->dm->InTransaction());
}

// Another workstation holding the edited orders (validating them): told, nothing written.
TEST_F(OrderDocuments, AnotherUsersValidationInProgressIsToldAndNothingIsWritten) {
    Appro(base(), 68501, 68001, "N", "1", "N");
    ImputationAppro(base(), 68501, 68501, 68001, "10");
    auto autre = TestDatabase::Instance().ConnectApp();
    autre->Execute("START TRANSACTION");
    autre->Execute("SELECT APPROVISIONNEMENT_ID FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = 68501 FOR UPDATE");
    state->dm->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    const TResultatValidation r = docs->ValiderApprosEdites();
    autre->Execute("ROLLBACK");
    EXPECT_EQ(r.issue, TResultatValidation::Issue::Occupee);
    EXPECT_EQ(r.message, QStringLiteral("Impossible de valider les approvisionnements édités car un autre utilisateur est "
                                        "en train de le faire. Pensez à rafraîchir votre affichage."));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ENGAGEMENTS WHERE ETABLISSEMENT_ID = '0750001A'")), 0);
    EXPECT_EQ(texte(QStringLiteral("SELECT CONFIRME FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = 68501")),
              QStringLiteral("N"));
    EXPECT_FALSE(state->dm->InTransaction());
}

namespace {

QString regroupements() {
    return texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', APPROVISIONNEMENT_ID, COALESCE(NUMERO, '-'), "
                                "COALESCE(CONFIRME, '-'), IF(REGROUP_ID IS NULL, '-', 'G')) ORDER BY APPROVISIONNEMENT_ID) "
                                "FROM APPROVISIONNEMENTS"));
}

// Entered orders without numbers: 68601 and 68602 share supplier, series, flags and delivery point;
// 68603 has another delivery point; 68604 is anticipated; 68605 is a supply sheet only (BON 'N').
void OrdresSaisis() {
    // Written with passing numbers, cleared below.
    for (const auto& [id, n] : {std::pair{68601, "t1"}, {68602, "t2"}, {68603, "t3"}, {68605, "t5"}})
        Appro(base(), id, 68001, "N", n);
    Appro(base(), 68604, 68001, "O", "t4");
    base().Execute("UPDATE APPROVISIONNEMENTS SET NUMERO = NULL, POINT_LIVRAISON_ID = 68001 WHERE APPROVISIONNEMENT_ID "
                   "BETWEEN 68601 AND 68605");
    base().Execute("UPDATE APPROVISIONNEMENTS SET POINT_LIVRAISON_ID = NULL WHERE APPROVISIONNEMENT_ID = 68603");
    base().Execute("UPDATE APPROVISIONNEMENTS SET BON = 'N' WHERE APPROVISIONNEMENT_ID = 68605");
    // An order validated earlier holds number 7 of the series' ordinary orders.
    Appro(base(), 68600, 68001, "N", "7", "O");
}

}  // namespace

TEST_F(OrderDocuments, AnEditionClosedUnprintedNumbersAndGroupsNothing) {
    OrdresSaisis();
    const QString avant = regroupements();
    int lignes = -1;
    const TResultatEdition r = docs->EditerApprosSaisis({}, [&](db::Dataset& bons, const std::map<long long, QString>&) {
        lignes = 0;
        for (bons.First(); !bons.Eof(); bons.Next()) ++lignes;
        return false;
    });
    EXPECT_EQ(r.issue, TResultatEdition::Issue::NonImprimee);
    EXPECT_EQ(lignes, 4);  // four order forms' lines were offered to the print
    EXPECT_EQ(regroupements(), avant);
}

TEST_F(OrderDocuments, APrintedEditionNumbersGroupsAndMarksTheOrdersOnce) {
    OrdresSaisis();
    std::map<long long, QString> refs;
    std::vector<QString> numeros;
    const TResultatEdition r = docs->EditerApprosSaisis({}, [&](db::Dataset& bons, const std::map<long long, QString>& m) {
        refs = m;
        for (bons.First(); !bons.Eof(); bons.Next()) numeros.push_back(bons.FieldByName(QStringLiteral("NUMERO")).AsString());
        return true;
    });
    ASSERT_EQ(r.issue, TResultatEdition::Issue::Editee) << r.message.toStdString();
    EXPECT_EQ(r.editees, 5);
    // Ordinary numbers follow the validated 7; the anticipated kind counts on its own.
    EXPECT_EQ(regroupements(), QStringLiteral("68600:7:O:-,68601:8:N:G,68602:9:N:G,68603:10:N:G,68604:1:N:G,68605:11:N:-"));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(DISTINCT REGROUP_ID) FROM APPROVISIONNEMENTS")), 3);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS A JOIN APPROVISIONNEMENTS B ON "
                                    "A.REGROUP_ID = B.REGROUP_ID WHERE A.APPROVISIONNEMENT_ID = 68601 AND "
                                    "B.APPROVISIONNEMENT_ID = 68602")),
              1);
    std::vector<QString> attendues;
    for (const auto& [g, texteRef] : refs) attendues.push_back(texteRef);
    std::sort(attendues.begin(), attendues.end());
    EXPECT_EQ(attendues, (std::vector<QString>{QStringLiteral(" 1"), QStringLiteral(" 10"), QStringLiteral(" 8/9")}));
    EXPECT_EQ(texte(QStringLiteral("SELECT DISTINCT DATE_EDITION FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID > 68600")),
              QStringLiteral("2024-03-15"));
    // A second edition finds nothing left.
    const TResultatEdition encore = docs->EditerApprosSaisis({}, [](db::Dataset&, const std::map<long long, QString>&) {
        ADD_FAILURE() << "nothing to print";
        return true;
    });
    EXPECT_EQ(encore.issue, TResultatEdition::Issue::Vide);
}

// An entered anticipated market order without its split stops the edition of a selection that leaves
// it out, as it would the whole list's: nothing numbered, grouped or marked.
TEST_F(OrderDocuments, AnIncompleteAnticipatedOrderOutsideTheSelectionStopsTheEdition) {
    OrdresSaisis();
    base().Execute("DELETE FROM APPROV_SUR_MARCHE WHERE APPROVISIONNEMENT_ID = 68604");
    base().Execute("UPDATE APPROVISIONNEMENTS SET MARCHE = 'O' WHERE APPROVISIONNEMENT_ID = 68604");
    ASSERT_EQ(texte(QStringLiteral("SELECT ANTICIPE FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = 68604")),
              QStringLiteral("O"));
    const QString avant = regroupements();
    const TResultatEdition r = docs->EditerApprosSaisis({68602}, [](db::Dataset&, const std::map<long long, QString>&) {
        ADD_FAILURE() << "nothing to print";
        return true;
    });
    EXPECT_EQ(r.issue, TResultatEdition::Issue::Incomplete);
    EXPECT_EQ(r.message, TdmDocAppros::TexteIncomplet());
    EXPECT_EQ(regroupements(), avant);
    EXPECT_FALSE(state->dm->InTransaction());
}

TEST_F(OrderDocuments, AnEditionOfASelectionLeavesTheOtherOrdersEntered) {
    OrdresSaisis();
    const TResultatEdition r =
        docs->EditerApprosSaisis({68602}, [](db::Dataset&, const std::map<long long, QString>&) { return true; });
    ASSERT_EQ(r.issue, TResultatEdition::Issue::Editee) << r.message.toStdString();
    EXPECT_EQ(regroupements(), QStringLiteral("68600:7:O:-,68601:-:-:-,68602:8:N:G,68603:-:-:-,68604:-:-:-,68605:-:-:-"));
}

namespace {

// A second workstation: its own connection and modules on the same establishment.
struct Poste {
    std::unique_ptr<TdmMain> main = std::make_unique<TdmMain>();
    std::unique_ptr<TdmDocAppros> docs;
    std::unique_ptr<Tdmapprovisionnement> appros;
    explicit Poste(const SessionContext& s) {
        main->SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
        main->OpenConnection(TestDatabase::Instance().AppParams());
        docs = std::make_unique<TdmDocAppros>(*main, s);
        appros = std::make_unique<Tdmapprovisionnement>(*main, s);
    }
};

// Runs `a` and `b` at once, released together once both wait on a row another connection holds.
void ensemble(const std::function<void()>& a, const std::function<void()>& b) {
    auto verrou = TestDatabase::Instance().ConnectApp();
    verrou->Execute("START TRANSACTION");
    verrou->Execute("SELECT SERIE_ID FROM SERIES WHERE SERIE_ID = 68001 FOR UPDATE");
    verrou->Execute("SELECT APPROVISIONNEMENT_ID FROM APPROVISIONNEMENTS WHERE SERIE_ID = 68001 FOR UPDATE");
    std::thread premier(a), second(b);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    verrou->Execute("ROLLBACK");
    premier.join();
    second.join();
}

Tdmapprovisionnement::TResultatAppro sauver(Poste& p, long long id, const char* reference, const char* quantite) {
    budget::TImputationList lignes(p.main->MyConnection());
    auto& l = lignes.AddLigne();
    l.SetImputationId(68001);
    l.SetMontant(montant("10"));
    l.codeService = QStringLiteral("AP");
    TApprovisionnement a = Entete();
    a.reference = QString::fromUtf8(reference);
    return p.appros->EnregistrerApprovisionnement(id, a, {Article("Ramette", quantite, "10", "0", "0")}, lignes);
}

class TwoWorkstations : public OrderDocuments {
  protected:
    void SetUp() override {
        OrderDocuments::SetUp();
        a = std::make_unique<Poste>(state->Context());
        b = std::make_unique<Poste>(state->Context());
    }
    void TearDown() override {
        a.reset();
        b.reset();
        OrderDocuments::TearDown();
    }
    std::unique_ptr<Poste> a, b;
};

}  // namespace

// Two saves at once of one order both dialogs opened: one goes through, the other, compared under lock
// with what its dialog loaded, is refused; the order keeps the first one's header with one article line
// and one budget line, never both users' lines.
TEST_F(TwoWorkstations, TwoSavesOfOneOrderLeaveOneSetOfLines) {
    Appro(base(), 68501, 68001, "N", "1");
    ImputationAppro(base(), 68501, 68501, 68001, "10");
    OuvrirAppro(*a->appros, 68501);
    OuvrirAppro(*b->appros, 68501);
    Tdmapprovisionnement::TResultatAppro ra, rb;
    ensemble([&] { ra = sauver(*a, 68501, "Poste A", "1"); }, [&] { rb = sauver(*b, 68501, "Poste B", "1"); });
    EXPECT_NE(ra.resultat.issue == IssueSauvegarde::Sauvee, rb.resultat.issue == IssueSauvegarde::Sauvee)
        << ra.resultat.message.toStdString() << " / " << rb.resultat.message.toStdString();
    const auto& refus = ra.resultat.issue == IssueSauvegarde::Sauvee ? rb : ra;
    EXPECT_EQ(refus.resultat.message, Tdmapprovisionnement::TexteModifieParAutre());
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS_ARTICLES WHERE APPROVISIONNEMENT_ID = 68501")), 1);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROV_IMPUTATIONS WHERE APPROVISIONNEMENT_ID = 68501")), 1);
    EXPECT_TRUE(texte(QStringLiteral("SELECT REFERENCE FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = 68501"))
                    .startsWith(QStringLiteral("Poste ")));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS")), 1);
}

// A save against a validation of the same edited order, many times: either the validation comes first
// and the save is refused with its message, or the save comes first and the order, entered again, is
// not validated; never a commitment for an order the save changed.
TEST_F(TwoWorkstations, ASaveAgainstAValidationNeverCommitsAChangedOrder) {
    for (int tour = 0; tour < 4; ++tour) {
        base().Execute("DELETE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID IN (SELECT ENGAGEMENT_ID FROM ENGAGEMENTS "
                       "WHERE ETABLISSEMENT_ID = '0750001A')");
        base().Execute("DELETE FROM ENGAGEMENTS WHERE ETABLISSEMENT_ID = '0750001A'");
        base().Execute("DELETE FROM APPROV_IMPUTATIONS");
        base().Execute("DELETE FROM APPROVISIONNEMENTS_ARTICLES");
        base().Execute("DELETE FROM APPROVISIONNEMENTS");
        Appro(base(), 68501, 68001, "N", "1", "N", "10", 68590);
        ImputationAppro(base(), 68501, 68501, 68001, "10");
        TResultatValidation v;
        Tdmapprovisionnement::TResultatAppro s;
        OuvrirAppro(*b->appros, 68501);
        ensemble([&] { v = a->docs->ValiderApprosEdites(); }, [&] { s = sauver(*b, 68501, "Changée", "1"); });
        ASSERT_EQ(v.issue, TResultatValidation::Issue::Validee) << v.message.toStdString();
        const QString etat = texte(QStringLiteral("SELECT CONCAT_WS(':', COALESCE(CONFIRME, '-'), REFERENCE) FROM "
                                                  "APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = 68501"));
        const long long engagements =
            entier(QStringLiteral("SELECT COUNT(*) FROM ENGAGEMENTS WHERE APPROVISIONNEMENT_ID = 68501"));
        if (s.resultat.issue == IssueSauvegarde::Sauvee) {
            EXPECT_EQ(v.engagements, 0) << tour;
            EXPECT_EQ(engagements, 0) << tour;
            EXPECT_EQ(etat, QStringLiteral("-:Changée")) << tour;
        } else {
            EXPECT_EQ(s.resultat.message, QStringLiteral("L'appro a été édité/validé")) << tour;
            EXPECT_EQ(v.engagements, 1) << tour;
            EXPECT_EQ(engagements, 1) << tour;
            EXPECT_EQ(etat, QStringLiteral("O:Réf")) << tour;
        }
    }
}

// Two editions of the same entered orders at once: one numbers, groups and marks them, the other finds
// nothing left; no number is given twice.
TEST_F(TwoWorkstations, TwoEditionsAtOnceEditEachOrderOnce) {
    OrdresSaisis();
    const auto imprimer = [](db::Dataset&, const std::map<long long, QString>&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return true;
    };
    TResultatEdition ra, rb;
    ensemble([&] { ra = a->docs->EditerApprosSaisis({}, imprimer); }, [&] { rb = b->docs->EditerApprosSaisis({}, imprimer); });
    const int editees = (ra.issue == TResultatEdition::Issue::Editee) + (rb.issue == TResultatEdition::Issue::Editee);
    EXPECT_EQ(editees, 1) << ra.message.toStdString() << " / " << rb.message.toStdString();
    for (const TResultatEdition* r : {&ra, &rb})
        EXPECT_TRUE(r->issue == TResultatEdition::Issue::Editee || r->issue == TResultatEdition::Issue::Vide)
            << static_cast<int>(r->issue) << " " << r->message.toStdString();
    EXPECT_EQ(ra.editees + rb.editees, 5);
    EXPECT_EQ(regroupements(), QStringLiteral("68600:7:O:-,68601:8:N:G,68602:9:N:G,68603:10:N:G,68604:1:N:G,68605:11:N:-"));
}

// Two validations at once: the edited orders get one commitment each, from one of the two.
TEST_F(TwoWorkstations, TwoValidationsAtOnceCommitEachOrderOnce) {
    for (long long id = 68501; id <= 68504; ++id) {
        Appro(base(), id, 68001, "N", QByteArray::number(id - 68500).constData(), "N");
        ImputationAppro(base(), id, id, 68001, "10");
    }
    TResultatValidation ra, rb;
    ensemble([&] { ra = a->docs->ValiderApprosEdites(); }, [&] { rb = b->docs->ValiderApprosEdites(); });
    EXPECT_EQ(ra.issue, TResultatValidation::Issue::Validee) << ra.message.toStdString();
    EXPECT_EQ(rb.issue, TResultatValidation::Issue::Validee) << rb.message.toStdString();
    EXPECT_EQ(ra.engagements + rb.engagements, 4);
    EXPECT_TRUE(ra.engagements == 0 || rb.engagements == 0);
    EXPECT_TRUE(ra.echecs.isEmpty() && rb.echecs.isEmpty());
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM ENGAGEMENTS WHERE "
                                   "ETABLISSEMENT_ID = '0750001A'")),
              QStringLiteral("BC-1,BC-2,BC-3,BC-4"));
    EXPECT_EQ(texte(QStringLiteral("SELECT SUM(ENGAGEMENTS_EN_COURS) FROM IMPUTATIONS WHERE IMPUTATION_ID = 68001")),
              QStringLiteral("40.0000"));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS WHERE CONFIRME = 'O'")), 4);
}

// One workstation's edition preview still open (its transaction holds the orders) while the other
// edits: the second meets the lock wait, is told, and writes nothing; the first then prints and keeps
// its numbers.
TEST_F(TwoWorkstations, AnEditionWhilstAnotherIsInItsPreviewIsToldAndWritesNothing) {
    OrdresSaisis();
    b->main->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    std::atomic<bool> ouvert{false}, fermer{false};
    TResultatEdition ra;
    std::thread premier([&] {
        ra = a->docs->EditerApprosSaisis({}, [&](db::Dataset&, const std::map<long long, QString>&) {
            ouvert = true;
            while (!fermer) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return true;
        });
    });
    while (!ouvert) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const TResultatEdition rb = b->docs->EditerApprosSaisis({}, [](db::Dataset&, const std::map<long long, QString>&) {
        ADD_FAILURE() << "the second edition printed";
        return true;
    });
    fermer = true;
    premier.join();
    EXPECT_EQ(rb.issue, TResultatEdition::Issue::Occupee);
    EXPECT_EQ(rb.message, QStringLiteral("Impossible d'imprimer les approvisionnements car un autre utilisateur est en train "
                                         "de les modifier ou de les éditer. Pensez à rafraîchir votre affichage."));
    EXPECT_FALSE(b->main->InTransaction());
    ASSERT_EQ(ra.issue, TResultatEdition::Issue::Editee) << ra.message.toStdString();
    EXPECT_EQ(regroupements(), QStringLiteral("68600:7:O:-,68601:8:N:G,68602:9:N:G,68603:10:N:G,68604:1:N:G,68605:11:N:-"));
}
