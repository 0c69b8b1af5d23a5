#pragma once
// Shared by the supply-order tests: LYCEE CONDORCET (0750001A) following the procurement forecast, with
// the market fixture's headings 1 FOUR1 and 2 ENTR1, procedures 1 MAPA and 2 AO and entry 1 = FOUR1 x
// MAPA; two services AP (68001) and VS (68002) with budget lines 68001 (AP/PEDA/0LAB) and 68002
// (VS/PEDA/0SOR); series 68001 "BC" (with commitment, AP allowed) and 68002 "FS" (without); suppliers
// 68001 PAPETERIE and 68002 GARAGE; a delivery point, a message, a recipient.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/market/tests/market_fixture.h"
#include "pilvo/shell/business_objects.h"
#include "pilvo/supply_orders/supply_orders.h"
#include "platform/db/statement.h"

namespace qor::testing {

// The tests' own connection to the test base (one a test program), and its one-value reads.
inline db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}
inline std::int64_t entier(const QString& sql) { return db::ScalarInteger(base(), sql); }
inline QString texte(const QString& sql) { return db::ScalarString(base(), sql); }
inline Currency montant(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

inline void ViderApprovisionnements(db::Connection& c) {
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"APPROV_SUR_MARCHE", "APPROV_IMPUTATIONS", "APPROVISIONNEMENTS_ARTICLES", "APPROVISIONNEMENTS",
                          "APPROV_SUR_MARCHE_RECEPT", "APPROV_IMPUT_RECEPT", "APPROV_ART_RECEPT", "APPROV_RECEPT",
                          "AUTORISE_LES_SERVICES", "SERIES", "ARTICLES", "TVA", "POINTS_LIVRAISON", "MESSAGES",
                          "DESTINATAIRES", "CODES_SERVICES", "SIGNATAIRES", "OPERATIONS_PARTICULIERES"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
}

inline void SemerApprovisionnements(db::Connection& c) {
    SeedEstablishments();
    SemerMarche(c);
    ViderApprovisionnements(c);
    c.Execute("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    c.Execute("DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID BETWEEN 68000 AND 68999");
    c.Execute("DELETE FROM SERVICES WHERE SERVICE_ID BETWEEN 68000 AND 68999");
    c.Execute("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID BETWEEN 68000 AND 68999");
    c.Execute("DELETE FROM DOMAINES WHERE DOMAINE_ID BETWEEN 68000 AND 68999");
    c.Execute("DELETE FROM ACTIVITES WHERE ACTIVITE_ID BETWEEN 68000 AND 68999");
    c.Execute("DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID BETWEEN 68000 AND 68999");
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    c.Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
              "VALUES (68001, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), "
              "(68002, '0750001A', 'VS', 'Vie scolaire', 'G', 2)");
    c.Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (68001, 68001, 'D'), "
              "(68002, 68002, 'D')");
    c.Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (68001, '0750001A', 'PEDA', "
              "'Pédagogie')");
    c.Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
              "(68001, '0750001A', '0LAB', 'Laboratoires'), (68002, '0750001A', '0SOR', 'Sorties')");
    c.Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, BUDGETISE, CHARGES_BRUTES) VALUES "
              "(68001, 68001, 68001, 68001, 5000, 1000), (68002, 68002, 68001, 68002, 3000, 0)");
    c.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES "
              "(68001, '68001A', 'PAPETERIE'), (68002, '68002B', 'GARAGE')");
    c.Execute("INSERT INTO SIGNATAIRES (SIGNATAIRE_ID, NOM, GRADE) VALUES (68001, 'MARTIN', 'Proviseur'), "
              "(68002, 'DURAND', NULL)");
    c.Execute("INSERT INTO SERIES (SERIE_ID, ETABLISSEMENT_ID, ENGAGEMENT, CODE, LIBELLE, NB_EXEMPLAIRES, DATE_LIVRAISON, "
              "SIGNATAIRE1_ID) VALUES (68001, '0750001A', 'O', 'BC', 'Bons de commande', 2, 'O', 68001), "
              "(68002, '0750001A', 'N', 'FS', 'Sans engagement', 1, 'N', 68002)");
    c.Execute("INSERT INTO AUTORISE_LES_SERVICES (SERIE_ID, SERVICE_ID) VALUES (68001, 68001)");
    c.Execute("INSERT INTO POINTS_LIVRAISON (POINT_LIVRAISON_ID, LIBELLE) VALUES (68001, 'Loge')");
    c.Execute("INSERT INTO MESSAGES (MESSAGE_ID, LIBELLE) VALUES (68001, 'Livrer le matin')");
    c.Execute("INSERT INTO DESTINATAIRES (DESTINATAIRE_ID, LIBELLE) VALUES (68001, 'Intendance')");
}

// An order row written directly (its kind, number, state); one article line of `montant` when asked.
inline void Appro(db::Connection& c, long long id, long long serie, const char* anticipe, const char* numero,
                  const char* confirme = nullptr, const char* montant = "10", long long regroup = 0) {
    db::Run(c,
            QStringLiteral("INSERT INTO APPROVISIONNEMENTS (APPROVISIONNEMENT_ID, SERIE_ID, ANTICIPE, NUMERO, CONFIRME, "
                           "FOURNISSEUR_ID, REFERENCE, DATE_EDITION, REGROUP_ID) VALUES (:I, :S, :A, :N, :C, 68001, 'Réf', "
                           ":D, :G)"),
            {{QStringLiteral("I"), id},
             {QStringLiteral("S"), serie},
             {QStringLiteral("A"), QString::fromLatin1(anticipe)},
             {QStringLiteral("N"), QString::fromLatin1(numero)},
             {QStringLiteral("C"), confirme ? db::Value(QString::fromLatin1(confirme)) : db::Value()},
             {QStringLiteral("D"), confirme ? db::Value(QDate(2024, 3, 1)) : db::Value()},
             {QStringLiteral("G"), regroup ? db::Value(regroup) : db::Value()}});
    if (montant)
        db::Run(c,
                QStringLiteral("INSERT INTO APPROVISIONNEMENTS_ARTICLES (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, "
                               "LIBELLE, QUANTITE, PRIX_UNITAIRE, MONTANT) VALUES (:I, :I, 'Article', 1, :M, :M)"),
                {{QStringLiteral("I"), id}, {QStringLiteral("M"), *Currency::parse(QString::fromLatin1(montant))}});
}

inline void ImputationAppro(db::Connection& c, long long ligne, long long appro, long long imputation, const char* montant) {
    db::Run(c,
            QStringLiteral("INSERT INTO APPROV_IMPUTATIONS (APPRO_IMPUTATION_ID, APPROVISIONNEMENT_ID, IMPUTATION_ID, MONTANT) "
                           "VALUES (:L, :A, :I, :M)"),
            {{QStringLiteral("L"), ligne},
             {QStringLiteral("A"), appro},
             {QStringLiteral("I"), imputation},
             {QStringLiteral("M"), *Currency::parse(QString::fromLatin1(montant))}});
}

inline pilvo::TLigneArticle Article(const char* libelle, const char* q, const char* p, const char* r, const char* t) {
    pilvo::TLigneArticle l;
    l.libelle = QString::fromUtf8(libelle);
    l.quantite = *Currency::parse(QString::fromLatin1(q));
    l.prixUnitaire = *Currency::parse(QString::fromLatin1(p));
    l.remise = *Currency::parse(QString::fromLatin1(r));
    l.tauxTva = *Currency::parse(QString::fromLatin1(t));
    l.reference = QStringLiteral("REF");
    return l;
}

// A header in series 68001 for supplier 68001, the order form, the recipient, the delivery point.
inline pilvo::supply_orders::TApprovisionnement Entete(long long serie = 68001) {
    pilvo::supply_orders::TApprovisionnement a;
    a.serie = QString::number(serie);
    a.fournisseur = 68001;
    a.reference = QStringLiteral("Fournitures");
    a.destinataire = QStringLiteral("68001");
    a.pointLivraison = QStringLiteral("68001");
    return a;
}

// Validated orders over SemerApprovisionnements: 1 BC-1 on AP (10.00); 2 BC-2 for GARAGE on VS with the
// catalogue article "Ramette - R80" (1.5 x 12345.678), a recipient and a market split on FOUR1 x MAPA;
// 3 BC-3 still edited; 4 FS-1 validated without article lines.
inline void SemerApprosValides(db::Connection& c) {
    c.Execute("INSERT INTO ARTICLES (ARTICLE_ID, LIBELLE, REFERENCE, PRIX_UNITAIRE) VALUES "
              "(68001, 'Ramette', 'R80', 5)");
    Appro(c, 1, 68001, "N", "1", "O", "10");
    Appro(c, 2, 68001, "N", "2", "O", nullptr);
    c.Execute("INSERT INTO APPROVISIONNEMENTS_ARTICLES (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, "
              "ARTICLE_ID, LIBELLE, QUANTITE, PRIX_UNITAIRE, PRIX_UNITAIRE_TTC, REMISE, MONTANT) VALUES "
              "(2, 2, 68001, 'Ramette', 1.5, 12345.678, 12345.678, 2.5, 18518.52)");
    c.Execute("UPDATE APPROVISIONNEMENTS SET FOURNISSEUR_ID = 68002, DESTINATAIRE_ID = 68001 "
              "WHERE APPROVISIONNEMENT_ID = 2");
    c.Execute("INSERT INTO APPROV_SUR_MARCHE (APPROVISIONNEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
              "VALUES (2, 1, 'O', 18518.52)");
    Appro(c, 3, 68001, "N", "3", "N", "30");
    Appro(c, 4, 68002, "N", "1", "O", nullptr);
    ImputationAppro(c, 1, 1, 68001, "10");
    ImputationAppro(c, 2, 2, 68002, "18518.52");
    ImputationAppro(c, 3, 4, 68001, "7");
}

// What the list does when it opens an order to modify it: the order made current, then loaded as the
// dialog shows it (what its save compares).
inline void OuvrirAppro(pilvo::supply_orders::Tdmapprovisionnement& dm, long long id) {
    dm.PreparerListe(0, QString(), 0);
    dm.tqGrilleVisuAppros.Open();
    ASSERT_TRUE(dm.tqGrilleVisuAppros.LocateRow(QStringLiteral("APPROVISIONNEMENT_ID"), db::Value(id))) << id;
    ASSERT_EQ(dm.InfosApprovisionnementCourantInchangees(), 0) << id;
}

}  // namespace qor::testing
