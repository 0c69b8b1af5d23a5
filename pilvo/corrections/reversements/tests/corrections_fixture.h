#pragma once
// Printed expense and revenue documents of 0750001A (LYCEE CONDORCET, ETAB_ID 1) for the tests of the
// corrections, with the counters the mandating and the revenue slips moved (working date 15/03/2024):
//
//   expense services AP (ref 1, service 11) and VS (ref 2, service 12); ALO (ref 3, stocked) has no
//   expense service yet; domains PEDA (100), SCIE (101); activities 0LAB (200), 0SOR (201);
//   accounts 6068 (1), 6064 (2); 6037 has no account of the establishment yet.
//   budget lines 1 AP PEDA 0LAB 6068 (5 000), 2 AP SCIE 0LAB 6068, 3 AP PEDA 0SOR 6068, 4 VS PEDA 0LAB 6068,
//                5 AP PEDA 0LAB 6064.
//   slip 500 (MD n° 1, printed 01/03/2024): mandate 600 n° 1 AP-6068 carries liquidation 700 of DUPONT:
//     line 7001 of 100.00 on line 1 and line 7002 of 50.00 on line 2; split on the procurement
//     entries 1 (FOUR1 x MAPA, forecast) 60.00 and 2 (ENTR1 x MAPA) 90.00.
//   slip 501 (MD n° 2, printed 10/01/2025, after the year): mandate 601 n° 2 holds liquidation 701 of
//     DUPONT (mode 2), line 7011 of 30.00; mandate 602 n° 3 liquidation 702 of LEROY (mode 8,
//     dematerialised), line 7021 of 40.00.
//   revenue: service AP (ref 1, revenue service 21) on account 7067 (3), budget lines 11 AP 7067,
//     12 AP PEDA 7067; slip 510 (RC n° 1, printed) order 610 n° 4: revenue 710 (line 8001 of 120.00
//     on line 11) and external invoice 720 (line 8002 of 80.00 on line 11).
#include <QString>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/market/tests/market_fixture.h"
#include "platform/db/statement.h"

namespace qor::pilvo::corrections_test {

inline db::Connection& Base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}
inline void Sql(const char* sql) { Base().Execute(QString::fromUtf8(sql)); }
inline std::int64_t Entier(const char* sql, const db::NamedValues& v = {}) {
    return db::ScalarInteger(Base(), QString::fromUtf8(sql), v, -1);
}
inline Currency Monnaie(const char* sql, const db::NamedValues& v = {}) {
    return db::ScalarCurrency(Base(), QString::fromUtf8(sql), v);
}
inline Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
inline QString Compteur(const char* colonne, int imputation) {
    return db::ScalarCurrency(Base(), QStringLiteral("SELECT %1 FROM IMPUTATIONS WHERE IMPUTATION_ID = :I").arg(QString::fromLatin1(colonne)),
                              {{QStringLiteral("I"), imputation}})
        .toString(2);
}

inline void CreerDocuments() {
    qor::testing::SeedEstablishments();
    auto& c = Base();
    qor::testing::SemerMarche(c);
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t :
         {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES", "COMPTES_REFERENCES",
          "PROFILS_POUR_SERVICES", "PROFILS_POUR_DOMAINES", "PROFILS_POUR_ACTIVITES", "FOURNISSEURS",
          "FOURNISSEUR_TRAVAILLE_AVEC", "TIERS", "RECOUVRE", "LIQUIDATIONS", "LIQUIDATIONS_IMPUTATIONS", "MANDATS",
          "BORDEREAUX", "REJETS", "REIMPUTATIONS", "CERTIFICATS_REIMPUTATION", "REVERSEMENTS", "REVERSEMENT_SUR_MARCHE",
          "ORDRES_REVERSEMENT", "REAFFECTATIONS", "RECETTES_SAISIES", "RECETTES_IMPUTATIONS", "ORDRES_RECETTES",
          "FACTURES_EXT", "ANNULS_RECETTES_SAISIES", "AVOIRS_EXT", "DOMAINES_ACTIVITES_COMPTES", "EUROS"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    c.Execute("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    for (const char* s : {
             "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE, STOCK) "
             "VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1, 'N'), "
             "(2, '0750001A', 'VS', 'Vie scolaire', 'G', 2, 'N'), (3, '0750001A', 'ALO', 'Administration', 'G', 3, 'O')",
             "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D'), (12, 2, 'D'), (21, 1, 'R')",
             "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, RESERVE) VALUES "
             "(100, '0750001A', 'PEDA', 'Pédagogie', 'N'), (101, '0750001A', 'SCIE', 'Sciences', 'N')",
             "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, RESERVE) VALUES "
             "(200, '0750001A', '0LAB', 'Laboratoires', 'D', 'N'), (201, '0750001A', '0SOR', 'Sorties', 'D', 'N')",
             "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, ATTENUATION, RESERVE) VALUES "
             "(6068, '6068', 'Autres fournitures', 'D', 'N', 'N'), (6064, '6064', 'Fournitures administratives', 'D', 'N', 'N'), "
             "(6037, '6037', 'Variation des stocks', 'D', 'O', 'N'), (7067, '7067', 'Participations', 'R', 'N', 'N')",
             "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 6068, '0750001A'), "
             "(2, 6064, '0750001A'), (3, 7067, '0750001A')",
             "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE) VALUES "
             "(1, 11, 100, 200, 1, 'O', 5000), (2, 11, 101, 200, 1, 'O', 1000), (3, 11, 100, 201, 1, 'O', 1000), "
             "(4, 12, 100, 200, 1, 'O', 1000), (5, 11, 100, 200, 2, 'O', 1000), "
             "(11, 21, NULL, NULL, 3, 'O', 2000), (12, 21, 100, NULL, 3, 'O', 0)",
             "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, DEMATERIALISE) VALUES "
             "(1, '00001A', 'DUPONT', 2, 'N'), (2, '00002B', 'LEROY', 8, 'O')",
             "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_MANDATEMENT, DATE_EDITION, "
             "TOTAL_ANTERIEURS) VALUES (500, '0750001A', 1, 'MD', '2024-03-01', '2024-03-01', NULL), "
             "(501, '0750001A', 2, 'MD', '2024-12-30', '2025-01-10', 150), (510, '0750001A', 1, 'RC', '2024-03-02', '2024-03-02', NULL)",
             "INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO, EDITE, MONTANT) VALUES "
             "(600, '0750001A', 500, 1, 'O', 150), (601, '0750001A', 501, 2, 'O', 30), (602, '0750001A', 501, 3, 'O', 40)",
             "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, ORIGINE, DATE_SAISIE, "
             "NB_PIECES, MANDAT_ID) VALUES (700, '0750001A', 1, 1, 'I', '2024-02-20', 1, 600), "
             "(701, '0750001A', 2, 1, 'I', '2024-12-20', 1, 601), (702, '0750001A', 3, 2, 'I', '2024-12-21', 1, 602)",
             "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, MANDAT_ID) "
             "VALUES (7001, 700, 1, 100, 600), (7002, 700, 2, 50, 600), (7011, 701, 1, 30, 601), (7021, 702, 1, 40, 602)",
             "INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) VALUES "
             "(700, 700, 'O'), (701, 701, 'N'), (702, 702, 'N')",
             "INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
             "PROCEDURE_ACHAT_ID) VALUES (2, '0750001A', 2, 1)",
             "INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
             "(700, 1, 'O', 60), (700, 2, 'N', 90)",
             "UPDATE NOMENCLATURES_MARCHES SET MANDATE_EPCP = 60 WHERE NOMENCLATURE_MARCHE_ID = 1",
             "UPDATE NOMENCLATURES_MARCHES SET MANDATE_NON_PREVU = 90 WHERE NOMENCLATURE_MARCHE_ID = 2",
             // What the mandating moved: the lines charged, each supplier's year.
             "UPDATE IMPUTATIONS I JOIN (SELECT IMPUTATION_ID, SUM(MONTANT) AS M FROM LIQUIDATIONS_IMPUTATIONS "
             "GROUP BY IMPUTATION_ID) X ON X.IMPUTATION_ID = I.IMPUTATION_ID SET I.CHARGES_BRUTES = X.M",
             "INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, LIQUIDE_EN_COURS, "
             "LIQUIDE_EXERCICE) VALUES ('0750001A', '00001A', 1, 0, 180), ('0750001A', '00002B', 2, 0, 40)",
             // The printed revenue order: an entered revenue and an external invoice, issued.
             "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT) VALUES "
             "(610, '0750001A', 4, 510, 200)",
             "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, NUMERO, ORDRE_RECETTES_ID, DEBITEUR, MONTANT) "
             "VALUES (710, '0750001A', 1, 610, 'MARTIN', 120)",
             "INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, ORDRE_RECETTES_ID, DEBITEUR) VALUES "
             "(720, '0750001A', 1, 610, 'DURAND')",
             "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, FACTURE_EXT_ID, IMPUTATION_ID, MONTANT) "
             "VALUES (8001, 710, NULL, 11, 120), (8002, NULL, 720, 11, 80)",
             "UPDATE IMPUTATIONS SET RECETTES_BRUTES = 200 WHERE IMPUTATION_ID = 11",
         })
        c.Execute(QString::fromUtf8(s));
}

}  // namespace qor::pilvo::corrections_test
