#pragma once
// Edited mémoires and corrections of 0750001A (LYCEE CONDORCET) for the history's tests:
//
//   revenue service AP (21) budget lines 11 AP/PEDA/0LAB/7067 and 12 AP/-/-/7067; clients 1 MAIRIE,
//   2 ASSOCIATION; prestations 1 "Location salle" (100), 2 "Repas" (5), 3 "Nettoyage" (20).
//   revenue orders (their amounts those they carry) 610 n° 4 (slip 510 n° 1, edited 02/03/2024) and 611 n° 5 rejected (rejection 90,
//   motive "Q" "Imputation erronée", carried by slip 520 edited 10/03/2024); reduction orders 650
//   n° 7 rejected (rejection 91) and 651 n° 8 (slip 510).
//
//   mémoire 900 n° 12, MAIRIE, line 11, order 610, 01/02/2024: 1 Location salle + 10 Repas = 150
//     correction 950 n° 1 (+50, new 200, order 610, 15/02/2024): 1 Location salle + 20 Repas
//     correction 951 n° 2 (-50, new 150, reduction order 650 rejected, 16/02/2024): 1 + 10 Repas
//   mémoire 901 n° 13, ASSOCIATION, line 12, order 611 rejected, 05/02/2024: 3 Nettoyage = 60
//     correction 952 n° 1 (0, new 60, no order, 17/02/2024): 3 Nettoyage
//   mémoire 902 n° 14, edited without order: never listed
//   mémoire 903 n° 15, MAIRIE, line 11, order 610, 10/02/2024: 1 Location + 2 Repas + 1 Nettoyage = 130
//     correction 953 n° 1 (+10, new 140, order 611 rejected, 18/02/2024): 1 Location + 4 Repas + 1 Nettoyage
//     correction 954 n° 2 (-20, new 110, reduction order 651, 19/02/2024): 1 Location + 2 Repas
#include <QString>
#include <QStringList>

#include "ledrin/ledger/tests/references_fixture.h"
#include "platform/db/statement.h"

namespace memoire_history_test {

inline qor::db::Connection& Base() {
    static std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

inline void Sql(const QString& s) { Base().Execute(s); }

inline void Vider() {
    Sql(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES",
                          "COMPTES_REFERENCES", "PROFILS_POUR_SERVICES", "PROFILS_POUR_DOMAINES", "PROFILS_POUR_ACTIVITES",
                          "CLIENTS_MEMOIRE", "PRESTATIONS", "MEMOIRES", "MEMOIRES_PRESTATIONS", "RECTIFS_MEMOIRE",
                          "RECTIFS_PRESTATIONS", "ORDRES_RECETTES", "ORDRES_ANNUL_RECETTES", "BORDEREAUX", "REJETS"})
        Sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    Sql(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
}

inline void Semer() {
    qor::testing::SeedEstablishments();
    Vider();
    const QStringList sql{
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) VALUES "
        "(1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), (3, '0750001A', 'SRH', 'Restauration', 'S', 2)",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (21, 1, 'R'), (23, 3, 'R')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (100, '0750001A', 'PEDA', 'Pédagogie')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (200, '0750001A', '0LAB', 'Laboratoires')",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
        "(7067, '7067', 'Participations', 'R')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (3, 7067, '0750001A')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID) VALUES "
        "(11, 21, 100, 200, 3), (12, 21, NULL, NULL, 3)",
        "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM) VALUES (1, 'MAIRIE'), (2, 'ASSOCIATION')",
        "INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (1, 'Location salle', 100), (2, 'Repas', 5), "
        "(3, 'Nettoyage', 20)",
        "INSERT INTO MOTIFS_REJETS (MOTIF_REJET_ID, LIBELLE) VALUES ('Q', 'Imputation erronée') "
        "ON DUPLICATE KEY UPDATE LIBELLE = VALUES(LIBELLE)",
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) VALUES "
        "(510, '0750001A', 1, 'RC', '2024-03-02'), (520, '0750001A', 1, 'RJ', '2024-03-10')",
        "INSERT INTO REJETS (REJET_ID, MOTIF, MOTIF_REJET_ID, BORDEREAU_ID) VALUES (90, 'Q', 'Q', 520), (91, 'Q', 'Q', NULL)",
        "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, REJET_ID, MONTANT) VALUES "
        "(610, '0750001A', 4, 510, NULL, 330), (611, '0750001A', 5, 510, 90, 70)",
        "INSERT INTO ORDRES_ANNUL_RECETTES (ORDRE_ANNUL_RECETTE_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, REJET_ID, MONTANT) "
        "VALUES (650, '0750001A', 7, 510, 91, 50), (651, '0750001A', 8, 510, NULL, 20)",
        "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, SERVICE, COMMANDE, MONTANT, DATE_SAISIE, CLIENT_MEMOIRE_ID, "
        "IMPUTATION_ID, ORDRE_RECETTES_ID, EDITION) VALUES "
        "(900, '0750001A', 12, 'Intendance', 'BC-1', 150, '2024-02-01', 1, 11, 610, 'O'), "
        "(901, '0750001A', 13, NULL, NULL, 60, '2024-02-05', 2, 12, 611, 'O'), "
        "(902, '0750001A', 14, NULL, NULL, 20, '2024-02-06', 2, 12, NULL, 'O'), "
        "(903, '0750001A', 15, NULL, 'BC-2', 130, '2024-02-10', 1, 11, 610, 'O')",
        "INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (900, 1, 1), (900, 2, 10), (901, 3, 3), "
        "(902, 3, 1), (903, 1, 1), (903, 2, 2), (903, 3, 1)",
        "INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, NOUVEAU_MONTANT, DATE_SAISIE, "
        "ETABLISSEMENT_ID, ORDRE_RECETTES_ID, ORDRE_ANNUL_RECETTE_ID, EDITION) VALUES "
        "(950, 900, 1, 50, 200, '2024-02-15', '0750001A', 610, NULL, 'O'), "
        "(951, 900, 2, -50, 150, '2024-02-16', '0750001A', NULL, 650, 'O'), "
        "(952, 901, 1, 0, 60, '2024-02-17', '0750001A', NULL, NULL, 'O'), "
        "(953, 903, 1, 10, 140, '2024-02-18', '0750001A', 611, NULL, 'O'), "
        "(954, 903, 2, -20, 110, '2024-02-19', '0750001A', NULL, 651, 'O')",
        "INSERT INTO RECTIFS_PRESTATIONS (RECTIFS_MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (950, 1, 1), (950, 2, 20), "
        "(951, 1, 1), (951, 2, 10), (952, 3, 3), (953, 1, 1), (953, 2, 4), (953, 3, 1), (954, 1, 1), (954, 2, 2)",
    };
    for (const QString& s : sql) Sql(s);
}

}  // namespace memoire_history_test
