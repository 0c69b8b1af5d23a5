// Supply orders against the base: numbering per series and counter, article amounts to the cent, the
// writes of an order with its lines and split (with and without counters, received copies), the
// modification of printed and validated orders, and the checks.
#include <gtest/gtest.h>

#include <string_view>

#include "db/testing/books_balanced.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::supply_orders;
using namespace qor::pilvo::market;
using namespace qor::testing;

namespace {

Currency cumul(const char* colonne, long long nomenclature) {
    return db::ScalarCurrency(base(), QStringLiteral("SELECT ") + QString::fromLatin1(colonne) +
                                          QStringLiteral(" FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = ") +
                                          QString::number(nomenclature));
}

void ligneMarche(TAffectationMarche& a, long long rubrique, long long procedure, const char* epcp, const char* m) {
    auto& l = a.Ajouter();
    l.SetRubriqueMarcheId(rubrique);
    l.SetProcedureAchatId(procedure);
    l.SetEPCP(QString::fromLatin1(epcp));
    l.SetMontant(montant(m));
}

class SupplyOrders : public ::testing::Test {
  protected:
    void SetUp() override {
        SemerApprovisionnements(base());
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<Tdmapprovisionnement>(*state->dm, state->Context());
    }
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    Tdmapprovisionnement::TResultatAppro creer(const TApprovisionnement& a, std::vector<TLigneArticle> articles,
                                               long long imputation = 68001, const char* m = "32.40") {
        budget::TImputationList lignes(state->dm->MyConnection());
        if (imputation) {
            auto& l = lignes.AddLigne();
            l.SetImputationId(static_cast<int>(imputation));
            l.SetMontant(montant(m));
            l.codeService = QStringLiteral("AP");
        }
        return dm->EnregistrerApprovisionnement(-1, a, articles, lignes);
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<Tdmapprovisionnement> dm;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

}  // namespace

// Three counters per series: 'O' apart, 'N' with 'R', 'T' in none; received copies count among the
// received table's 'R' and 'N'. 999 fills a series.
TEST_F(SupplyOrders, NumbersFollowTheSeriesCounter) {
    struct Cas {
        const char* nom;
        std::vector<std::pair<const char*, const char*>> appros;  // (ANTICIPE, NUMERO) in series 68001
        std::vector<const char*> recus;                          // NUMERO of received copies 'R'
        bool anticipe, recu;
        const char* attendu;
    };
    const std::vector<Cas> cas{
        {"empty series", {}, {}, false, false, "1"},
        {"998 gives 999", {{"N", "998"}}, {}, false, false, "999"},
        {"999 is full", {{"N", "999"}}, {}, false, false, "-1"},
        {"anticipated after O 1-3", {{"O", "1"}, {"O", "2"}, {"O", "3"}, {"N", "1"}, {"N", "2"}, {"R", "4"}, {"R", "5"}}, {}, true, false, "4"},
        {"ordinary after N/R 1-5", {{"O", "1"}, {"O", "2"}, {"O", "3"}, {"N", "1"}, {"N", "2"}, {"R", "4"}, {"R", "5"}}, {}, false, false, "6"},
        {"T ignored", {{"T", "50"}, {"O", "1"}}, {}, true, false, "2"},
        {"T ignored, ordinary", {{"T", "7"}}, {}, false, false, "1"},
        {"numbers compare as integers", {{"N", "9"}, {"N", "10"}}, {}, false, false, "11"},
        {"received counter", {{"N", "40"}}, {"2", "7"}, false, true, "8"},
    };
    long long id = 68100;
    for (const Cas& c : cas) {
        SemerApprovisionnements(base());
        for (const auto& [a, n] : c.appros) Appro(base(), ++id, 68001, a, n, nullptr, nullptr);
        for (const char* n : c.recus)
            db::Run(base(),
                    QStringLiteral("INSERT INTO APPROV_RECEPT (APPROV_RECEPT_ID, APPROVISIONNEMENT_ID, ETABLISSEMENT_ID, "
                                   "SERIE_ID, NUMERO, ANTICIPE) VALUES (:I, :I, '0750001A', 68001, :N, 'R')"),
                    {{QStringLiteral("I"), ++id}, {QStringLiteral("N"), QString::fromLatin1(n)}});
        EXPECT_EQ(dm->NumeroSuivant(QStringLiteral("68001"), c.anticipe, c.recu), QString::fromLatin1(c.attendu)) << c.nom;
    }
}

// A full series writes nothing and says so; a created order is numbered, its header written with
// nulls for the "-1" and "0" sentinels.
TEST_F(SupplyOrders, CreationNumbersTheOrderAndAFullSeriesWritesNothing) {
    TApprovisionnement a = Entete();
    a.message = QStringLiteral("-1");
    a.codeService = QStringLiteral("0");
    a.operation = QStringLiteral("NULL");
    const auto r = creer(a, {Article("Ramette", "3", "10", "10", "20")});
    ASSERT_EQ(r.resultat.issue, IssueSauvegarde::Sauvee) << r.resultat.message.toStdString();
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS('|', NUMERO, ANTICIPE, BON, COALESCE(MESSAGE_ID, 'null'), "
                                   "COALESCE(CODESERVICE_ID, 'null'), COALESCE(OPERATION_ID, 'null'), POINT_LIVRAISON_ID, "
                                   "COALESCE(CONFIRME, 'null')) FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = ") +
                    QString::number(r.id)),
              QStringLiteral("1|N|O|null|null|null|68001|null"));

    Appro(base(), 68900, 68002, "N", "999");
    const auto plein = creer(Entete(68002), {Article("Ramette", "1", "1", "0", "0")});
    EXPECT_TRUE(plein.seriePleine);
    EXPECT_EQ(plein.id, -1);
    EXPECT_NE(plein.resultat.issue, IssueSauvegarde::Sauvee);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS WHERE SERIE_ID = 68002")), 1);
}

// The line amounts at two decimals, rounded half away from zero on the third decimal, and what the
// base stores is what was computed.
TEST_F(SupplyOrders, ArticleAmountsAreRoundedToTheCentAndStoredAsComputed) {
    struct Cas {
        const char *q, *p, *r, *t;
        const char *ht, *ttc, *tva, *puTtc, *puRemise;
    };
    const Cas cas[] = {
        {"3", "10.00", "10", "20", "27.00", "32.40", "5.40", "10.80", "9.00"},
        {"1", "0.125", "0", "0", "0.13", "0.13", "0.00", "0.13", "0.13"},
        {"-1", "0.125", "0", "0", "-0.13", "-0.13", "0.00", "0.13", "0.13"},
        {"1", "0.1249", "0", "0", "0.12", "0.12", "0.00", "0.12", "0.12"},
        {"7", "1.99", "12.5", "5.5", "12.19", "12.86", "0.67", "1.84", "1.74"},
    };
    for (const Cas& c : cas) {
        const TMontantsArticle m = CalculerMontantsArticle(Article("x", c.q, c.p, c.r, c.t), 2);
        EXPECT_EQ(m.montantHT, montant(c.ht)) << c.q << " x " << c.p;
        EXPECT_EQ(m.montant, montant(c.ttc)) << c.q << " x " << c.p;
        EXPECT_EQ(m.montantTVA, montant(c.tva)) << c.q << " x " << c.p;
        EXPECT_EQ(m.prixUnitaireTTC, montant(c.puTtc)) << c.q << " x " << c.p;
        EXPECT_EQ(m.prixUnitaireRemise, montant(c.puRemise)) << c.q << " x " << c.p;
    }
    const auto r = creer(Entete(), {Article("Ramette", "3", "10.00", "10", "20")});
    ASSERT_EQ(r.resultat.issue, IssueSauvegarde::Sauvee);
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS('|', MONTANT_HT, MONTANT, MONTANT_TVA, PRIX_UNITAIRE_TTC, "
                                   "PRIX_UNITAIRE_REMISE, COALESCE(ARTICLE_ID, 'null')) FROM APPROVISIONNEMENTS_ARTICLES "
                                   "WHERE APPROVISIONNEMENT_ID = ") +
                    QString::number(r.id)),
              QStringLiteral("27.0000|32.4000|5.4000|10.8000|9.0000|null"));
}

// An article line whose catalogue article was deleted reads back without article.
TEST_F(SupplyOrders, ALineWhoseArticleWasDeletedReadsBackWithoutIt) {
    base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, LIBELLE, REFERENCE, PRIX_UNITAIRE) VALUES (68001, 'Ramette', 'R1', 10)");
    TLigneArticle l = Article("Ramette", "2", "10", "0", "20");
    l.articleId = 68001;
    const auto r = creer(Entete(), {l});
    ASSERT_EQ(r.resultat.issue, IssueSauvegarde::Sauvee);
    EXPECT_EQ(dm->RemplirListeArticlesAppro(r.id).at(0).articleId, 68001);
    base().Execute("DELETE FROM ARTICLES WHERE ARTICLE_ID = 68001");
    const auto lues = dm->RemplirListeArticlesAppro(r.id);
    ASSERT_EQ(lues.size(), 1u);
    EXPECT_EQ(lues[0].articleId, -1);
    EXPECT_EQ(lues[0].quantite, montant("2"));
}

// The split: an ordinary order counts on the nomenclature (creating a missing pair), whatever the
// date; an anticipated one or a received copy never does. Deleting gives the counts back.
TEST_F(SupplyOrders, TheSplitCountsForOrdinaryOrdersOnly) {
    struct Cas {
        const char* nom;
        bool anticipe, recu;
        QDate date;
        bool compte;
    };
    const Cas cas[] = {
        {"ordinary", false, false, QDate(2024, 3, 15), true},
        {"ordinary after 15 December", false, false, QDate(2024, 12, 20), true},
        {"anticipated", true, false, QDate(2024, 3, 15), false},
        {"anticipated after 15 December", true, false, QDate(2024, 12, 20), false},
        {"received copy", false, true, QDate(2024, 3, 15), false},
    };
    for (const Cas& c : cas) {
        SemerApprovisionnements(base());
        SessionContext s = state->Context();
        s.dateTravail = c.date;
        Tdmapprovisionnement module(*state->dm, s, c.recu);
        TAffectationMarche split;
        ligneMarche(split, 1, 1, "O", "20.00");
        ligneMarche(split, 2, 2, "N", "12.40");
        TApprovisionnement a = Entete();
        a.anticipe = c.anticipe;
        a.recu = c.recu;
        a.marche = QStringLiteral("O");
        a.affectation = &split;
        budget::TImputationList lignes(state->dm->MyConnection());
        const auto r = module.EnregistrerApprovisionnement(-1, a, {Article("Ramette", "3", "10", "10", "20")}, lignes);
        ASSERT_EQ(r.resultat.issue, IssueSauvegarde::Sauvee) << c.nom << " " << r.resultat.message.toStdString();
        const long long paire = entier(QStringLiteral("SELECT COALESCE(MAX(NOMENCLATURE_MARCHE_ID), -1) FROM "
                                                      "NOMENCLATURES_MARCHES WHERE RUBRIQUE_MARCHE_ID = 2 AND PROCEDURE_ACHAT_ID = 2"));
        EXPECT_EQ(cumul("ENGAGE_EPCP", 1), c.compte ? montant("20") : Currency()) << c.nom;
        if (c.recu) {
            EXPECT_EQ(paire, -1) << c.nom << ": a received copy creates no entry";
            EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', NOMENCLATURE_MARCHE_ID, RUBRIQUE_ID, PROC_ID, "
                                           "EPCP, MONTANT) ORDER BY RUBRIQUE_ID) FROM APPROV_SUR_MARCHE_RECEPT")),
                      QStringLiteral("1:1:1:O:20.0000,-1:2:2:N:12.4000"))
                << c.nom;
            EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROV_SUR_MARCHE")), 0) << c.nom;
            EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS")), 0) << c.nom;
            EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS('|', ANTICIPE, VALIDE, ETABLISSEMENT_ID) FROM APPROV_RECEPT")),
                      QStringLiteral("R|N|0750001A"));
            continue;
        }
        ASSERT_NE(paire, -1) << c.nom;
        EXPECT_EQ(cumul("ENGAGE_NON_PREVU", paire), c.compte ? montant("12.40") : Currency()) << c.nom;
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROV_SUR_MARCHE WHERE APPROVISIONNEMENT_ID = ") +
                         QString::number(r.id)),
                  2)
            << c.nom;
        EXPECT_EQ(module.SupprimerApprovisionnementAvecReprises(r.id).issue, IssueSauvegarde::Sauvee) << c.nom;
        EXPECT_EQ(cumul("ENGAGE_EPCP", 1), Currency()) << c.nom;
        EXPECT_EQ(cumul("ENGAGE_NON_PREVU", paire), Currency()) << c.nom;
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROV_SUR_MARCHE")), 0) << c.nom;
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS_ARTICLES")), 0) << c.nom;
    }
}

// A modification gives back the split by the kind stored in the base and adds it again by the kind it
// stores: on the last day of the exercise the dialog shows every order anticipated, an ordinary order
// so made leaves the nomenclature, a reintegrated one stays reintegrated and counted, and deleting
// either afterwards leaves the counters at zero. An order moving to the anticipated counter takes the
// next number there, even when an anticipated order already has its number.
TEST_F(SupplyOrders, AModificationCountsByTheStoredKindAndNumbersInItsCounter) {
    struct Cas {
        const char* nom;
        bool recu;        // created as a reintegrated order
        bool anticipe;    // the dialog's flag at the modification
        bool garderR;     // the dialog knew the order was reintegrated
        const char* kind, *numero;
        bool compte;
    };
    const Cas cas[] = {
        {"ordinary made anticipated", false, true, false, "O", "2", false},
        {"ordinary kept ordinary", false, false, false, "N", "1", true},
        {"reintegrated shown anticipated", true, true, true, "R", "1", true},
        {"reintegrated, flag lost by the caller", true, true, false, "R", "1", true},
        {"anticipated made ordinary", false, false, false, "N", "1", true},
    };
    for (const Cas& c : cas) {
        SemerApprovisionnements(base());
        SessionContext s = state->Context();
        s.dateTravail = QDate(2024, 12, 31);
        Tdmapprovisionnement module(*state->dm, s);
        // The fixture's charges stand for documents it does not hold: none here, so the books agree.
        base().Execute("UPDATE IMPUTATIONS SET CHARGES_BRUTES = 0 WHERE IMPUTATION_ID = 68001");
        // An anticipated order of the series already has number 1 of its counter.
        Appro(base(), 68301, 68001, "O", "1");
        TAffectationMarche split;
        ligneMarche(split, 1, 1, "O", "20.00");
        TApprovisionnement a = Entete();
        a.recu = c.recu;
        a.anticipe = !c.recu && !c.anticipe && std::string_view(c.nom) != "ordinary kept ordinary";
        a.marche = QStringLiteral("O");
        a.affectation = &split;
        budget::TImputationList lignes(state->dm->MyConnection());
        const auto r = module.EnregistrerApprovisionnement(-1, a, {Article("Ramette", "2", "10", "0", "0")}, lignes);
        ASSERT_EQ(r.resultat.issue, IssueSauvegarde::Sauvee) << c.nom;
        a.recu = false;
        a.anticipe = c.anticipe;
        a.reference = QStringLiteral("Modifiée");
        OuvrirAppro(module, r.id);
        const auto m =
            module.EnregistrerApprovisionnement(r.id, a, {Article("Ramette", "2", "10", "0", "0")}, lignes, c.garderR);
        ASSERT_EQ(m.resultat.issue, IssueSauvegarde::Sauvee) << c.nom << " " << m.resultat.message.toStdString();
        EXPECT_TRUE(messages.Messages().empty()) << c.nom;
        EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS(':', ANTICIPE, NUMERO, REFERENCE) FROM APPROVISIONNEMENTS "
                                       "WHERE APPROVISIONNEMENT_ID = ") +
                        QString::number(r.id)),
                  QString::fromLatin1(c.kind) + QLatin1Char(':') + QString::fromLatin1(c.numero) +
                      QStringLiteral(":Modifiée"))
            << c.nom;
        EXPECT_EQ(cumul("ENGAGE_EPCP", 1), c.compte ? montant("20") : Currency()) << c.nom;
        EXPECT_EQ(module.SupprimerApprovisionnementAvecReprises(r.id).issue, IssueSauvegarde::Sauvee) << c.nom;
        EXPECT_EQ(cumul("ENGAGE_EPCP", 1), Currency()) << c.nom;
        ExpectBooksBalanced(base());
    }
}

// An establishment off the forecast writes and deletes an order without any split, even marked so.
TEST_F(SupplyOrders, AnEstablishmentOffTheForecastWritesNoSplit) {
    base().Execute("UPDATE ETABLISSEMENTS SET EPCP = 'N' WHERE ETABLISSEMENT_ID = '0750001A'");
    TAffectationMarche split;
    ligneMarche(split, 1, 1, "O", "20.00");
    TApprovisionnement a = Entete();
    a.marche = QStringLiteral("O");
    a.affectation = &split;
    const auto r = creer(a, {Article("Ramette", "3", "10", "10", "20")});
    ASSERT_EQ(r.resultat.issue, IssueSauvegarde::Sauvee);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROV_SUR_MARCHE")), 0);
    EXPECT_EQ(cumul("ENGAGE_EPCP", 1), Currency());
    EXPECT_EQ(dm->SupprimerApprovisionnementAvecReprises(r.id).issue, IssueSauvegarde::Sauvee);
}

// Modifying a printed order clears the edition of every order printed on its form; a validated one
// is refused and nothing changes.
TEST_F(SupplyOrders, ModifyingAPrintedOrderClearsItsRegroupmentAndAValidatedOneIsRefused) {
    Appro(base(), 68201, 68001, "N", "1", "N", "10", 77);
    Appro(base(), 68202, 68001, "N", "2", "N", "10", 77);
    Appro(base(), 68203, 68001, "N", "3", "N", "10", 78);
    Appro(base(), 68204, 68001, "N", "4", "O", "10");
    budget::TImputationList vide(state->dm->MyConnection());
    TApprovisionnement a = Entete();
    a.reference = QStringLiteral("Nouvelle");
    OuvrirAppro(*dm, 68201);
    const auto r = dm->EnregistrerApprovisionnement(68201, a, {Article("Ramette", "1", "5", "0", "0")}, vide);
    ASSERT_EQ(r.resultat.issue, IssueSauvegarde::Sauvee) << r.resultat.message.toStdString();
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', APPROVISIONNEMENT_ID, COALESCE(CONFIRME, '-'), "
                                   "COALESCE(DATE_EDITION, '-'), COALESCE(REGROUP_ID, '-')) ORDER BY APPROVISIONNEMENT_ID) "
                                   "FROM APPROVISIONNEMENTS")),
              QStringLiteral("68201:-:-:-,68202:-:-:-,68203:N:2024-03-01:78,68204:O:2024-03-01:-"));
    EXPECT_EQ(texte(QStringLiteral("SELECT REFERENCE FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = 68201")),
              QStringLiteral("Nouvelle"));

    const auto refus = dm->EnregistrerApprovisionnement(68204, a, {Article("Ramette", "1", "5", "0", "0")}, vide);
    EXPECT_EQ(refus.resultat.issue, IssueSauvegarde::Arretee);
    EXPECT_EQ(refus.resultat.message, QStringLiteral("L'appro a été édité/validé"));
    EXPECT_EQ(texte(QStringLiteral("SELECT REFERENCE FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = 68204")),
              QStringLiteral("Réf"));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS_ARTICLES WHERE APPROVISIONNEMENT_ID = 68204")), 1);
    EXPECT_EQ(dm->SupprimerApprovisionnementAvecReprises(68204).message, QStringLiteral("L'appro a été édité/validé"));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = 68204")), 1);
}

// A line on a budget line deleted meanwhile stops the save with its message, nothing written.
TEST_F(SupplyOrders, ABudgetLineDeletedMeanwhileStopsTheSave) {
    const auto r = creer(Entete(), {Article("Ramette", "1", "5", "0", "0")}, 68999, "5");
    EXPECT_EQ(r.resultat.issue, IssueSauvegarde::Arretee);
    EXPECT_EQ(r.resultat.message, QStringLiteral("Appro ou ligne d'imputation supprimé par un autre utilisateur"));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS")), 0);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS_ARTICLES")), 0);
}

// The checks: a missing order is not validated, an empty list is allowed, a service outside the
// series is not; a service code used by an order; anticipated lines whose labels the catalogue lacks.
TEST_F(SupplyOrders, TheChecksAnswerAsTheOrderScreensNeed) {
    EXPECT_FALSE(dm->EstConfirme(99999));
    Appro(base(), 68301, 68001, "N", "1", "O");
    EXPECT_TRUE(dm->EstConfirme(68301));
    EXPECT_EQ(dm->RecupRegroupoId(99999), 0);
    EXPECT_TRUE(dm->ExisteApprosEnAttente(68001) == false);
    Appro(base(), 68302, 68001, "N", "2", "N");
    EXPECT_TRUE(dm->ExisteApprosEnAttente(68001));

    budget::TImputationList lignes(state->dm->MyConnection());
    lignes.serieId = 68001;
    EXPECT_TRUE(dm->controleservices(lignes));
    lignes.AddLigne().codeService = QStringLiteral("AP");
    EXPECT_TRUE(dm->controleservices(lignes));
    lignes.AddLigne().codeService = QStringLiteral("VS");
    EXPECT_FALSE(dm->controleservices(lignes));

    base().Execute("INSERT INTO CODES_SERVICES (CODE_SERVICE_ID, CODE_SERVICE, LIBELLE_SERVICE) VALUES (68001, 'INT', 'Intendance')");
    EXPECT_FALSE(dm->CodeServiceUtiliseAppro(68001));
    base().Execute("UPDATE APPROVISIONNEMENTS SET CODESERVICE_ID = 68001 WHERE APPROVISIONNEMENT_ID = 68302");
    EXPECT_TRUE(dm->CodeServiceUtiliseAppro(68001));

    base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, LIBELLE, REFERENCE) VALUES (68001, 'Ramette', 'R1'), (68002, 'Encre', 'E1')");
    EXPECT_FALSE(dm->ArticlesApproAnticipeAnomalie({Article("Ramette", "1", "1", "0", "0"), Article("Ramette", "2", "1", "0", "0"),
                                                    Article("Encre", "1", "1", "0", "0")}));
    EXPECT_TRUE(dm->ArticlesApproAnticipeAnomalie({Article("Ramette", "1", "1", "0", "0"), Article("Stylo", "1", "1", "0", "0")}));
}

// The budget lines read back with their codes and available credit.
TEST_F(SupplyOrders, BudgetLinesReadBackWithTheirAvailableCredit) {
    Appro(base(), 68401, 68001, "N", "1");
    ImputationAppro(base(), 68401, 68401, 68001, "10");
    budget::TImputationList lignes(state->dm->MyConnection());
    dm->RemplirListeImputationsAppro(lignes, 68401);
    ASSERT_EQ(lignes.Count(), 1);
    EXPECT_EQ(lignes.GetLigne(0).codeService, QStringLiteral("AP"));
    EXPECT_EQ(lignes.GetLigne(0).codeActivite, QStringLiteral("0LAB"));
    EXPECT_EQ(lignes.GetLigne(0).Montant(), montant("10"));
    EXPECT_EQ(lignes.GetLigne(0).Disponible(), montant("4000"));
}

// A split line whose nomenclature entry cannot be had fails the whole save: tried again, then told;
// no order, no line, no link and no count is left (never a link with another line's entry).
TEST_F(SupplyOrders, ASplitLineWithoutEntryFailsTheSaveAndLeavesNothing) {
    TAffectationMarche split;
    ligneMarche(split, 1, 1, "O", "20.00");
    ligneMarche(split, 99999, 1, "N", "5.00");
    TApprovisionnement a = Entete();
    a.marche = QStringLiteral("O");
    a.affectation = &split;
    const auto r = creer(a, {Article("Ramette", "3", "10", "10", "20")});
    EXPECT_NE(r.resultat.issue, IssueSauvegarde::Sauvee);
    EXPECT_FALSE(r.resultat.message.isEmpty());
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS")), 0);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS_ARTICLES")), 0);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROV_SUR_MARCHE")), 0);
    EXPECT_EQ(cumul("ENGAGE_EPCP", 1), Currency());
}
