#pragma once
// One budget of LYCEE CONDORCET (0750001A) with every kind of budget operation, shared by the
// statement tests. Figures by budget line (BI initial budget, T1..T7 the operation types):
//
//   line  service    domain  activity  account  in use  BI     T1    T2   T3    T4  T5    T6  T7       total
//   1     AP (G)     PEDA    13LAB     6068     yes     1000   110        250                           1360
//   2     AP         SORT    12VOY     6251     yes      500    40              30                       570
//   3     VE (G)     -       -         6068     yes      300                    30  500                  830
//   4     SRH (S)    PEDA    0DENR     6011     yes     4000         600  -250                          4350
//   5     OPC (Z)    PEDA    13LAB     2184     yes     2000                        -500       1234.56  2734.56
//   6     AP         PEDA    12VOY     6068     no       100                                60            160
//   7     AP         SORT    13LAB     6068     yes        0                                               0
//   8     AP (R)     PEDA    13LAB     7067     yes      800         120                                 920
//
// Operations: 100 the initial budget (executory); 200 a decision of the authorising officer attached
// to decision 4 (+150 on line 1), 201 one not attached (+70 on line 2, not counted), 202 one of a
// lowering code (line 1 emits 40 to line 2); 300..305 modification decisions of the validated decision
// 1 (kind V): new resources +600 on line 4 (type 2), line 4 emits 250 to line 1 with a lowering code
// (type 3), line 2 emits 30 to line 3 with a raising code (type 4: both lines +30), line 5 emits 500
// to line 3 with a lowering code (type 5), +60 on line 6 (type 6); 302 a decision of the decision 2
// not validated (+999 on line 1, not counted); 400 an inscription d'office of decision 3 (kind O)
// flagged +1 234,56 on line 5 (type 7), 401 one not flagged (+77, not counted); 500 new resources
// +120 on the revenue line 8.
#include <QString>
#include <QStringList>

#include "platform/db/connection.h"

namespace statements_test {

inline void CreerBudget(qor::db::Connection& c) {
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES",
                          "COMPTES_REFERENCES", "LIGNES_OPERATIONS", "OPERATIONS_DBM", "DBM", "CODES_OPERATIONS",
                          "OPERATIONS_BI", "OPERATIONS"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    const QStringList sql{
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), (2, '0750001A', 'VE', 'Vie de l''élève', 'G', 2), "
        "(3, '0750001A', 'SRH', 'Restauration et hébergement', 'S', 1), "
        "(4, '0750001A', 'OPC', 'Opérations en capital', 'Z', 1)",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D'), (12, 2, 'D'), "
        "(13, 3, 'D'), (14, 4, 'D'), (21, 1, 'R')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) VALUES "
        "(1, '0750001A', 'PEDA', 'Pédagogie', ' '), (2, '0750001A', 'SORT', 'Sorties', ' ')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) VALUES "
        "(1, '0750001A', '13LAB', 'Laboratoires', ' '), (2, '0750001A', '12VOY', 'Voyages', ' '), "
        "(3, '0750001A', '0DENR', 'Denrées', 'D')",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
        "(6068, '6068', 'Autres fournitures', 'D'), (6251, '6251', 'Voyages et déplacements', 'D'), "
        "(6011, '6011', 'Denrées', 'D'), (2184, '2184', 'Mobilier', 'D'), (7067, '7067', 'Participations', 'R')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 6068, '0750001A'), "
        "(2, 6251, '0750001A'), (3, 6011, '0750001A'), (4, 2184, '0750001A'), (5, 7067, '0750001A')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE) "
        "VALUES (1, 11, 1, 1, 1, 'O', 0), (2, 11, 2, 2, 2, 'O', 0), (3, 12, NULL, NULL, 1, 'O', 0), "
        "(4, 13, 1, 3, 3, 'O', 0), (5, 14, 1, 1, 4, 'N', 2000), (6, 11, 1, 2, 1, 'N', 0), (7, 11, 2, 1, 1, 'O', 0), "
        "(8, 21, 1, 1, 5, 'O', 0)",
        "INSERT INTO CODES_OPERATIONS (CODE_OPERATION_ID, TYPE_OPERATION, EMETTEUR_PLUS_MOINS, LIBELLE) VALUES "
        "(11, 1, 'P', 'Décision de l''ordonnateur'), (12, 1, 'M', 'Virement de l''ordonnateur'), "
        "(21, 2, 'P', 'Ressources nouvelles'), (29, 3, 'M', 'Prélèvement sur fonds de roulement'), "
        "(31, 4, 'P', 'Ouverture entre lignes'), (32, 5, 'M', 'Virement entre chapitres'), "
        "(33, 6, 'P', 'Ajustement des crédits'), (39, 7, 'P', 'Inscription d''office')",
        "INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION) VALUES "
        "(1, '0750001A', 1, 'V', '2024-02-10'), (2, '0750001A', 2, 'I', NULL), (3, '0750001A', 3, 'O', '2024-03-01'), "
        "(4, '0750001A', 4, 'I', '2024-01-20')",
        "INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE, DATE_SAISIE, REFERENCE) VALUES "
        "(100, '0750001A', 'I', '2024-01-05', NULL), (200, '0750001A', 'D', '2024-01-15', 'DO labo'), "
        "(201, '0750001A', 'D', '2024-01-15', 'DO en cours'), (202, '0750001A', 'D', '2024-01-16', 'DO virement'), "
        "(300, '0750001A', 'M', '2024-02-01', 'DBM 1 ressources'), (301, '0750001A', 'M', '2024-02-05', 'DBM 1 prélèvement'), "
        "(302, '0750001A', 'M', '2024-02-06', 'DBM 2 en attente'), (303, '0750001A', 'M', '2024-02-07', 'DBM 1 ouverture'), "
        "(304, '0750001A', 'M', '2024-02-08', 'DBM 1 virement'), (305, '0750001A', 'M', '2024-02-09', 'DBM 1 ajustement'), "
        "(400, '0750001A', 'O', '2024-02-20', 'Inscription rectorat'), (401, '0750001A', 'O', '2024-02-21', 'Non retenue'), "
        "(500, '0750001A', 'M', '2024-02-02', 'DBM 1 recettes')",
        "INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE) VALUES (100, 'E')",
        "INSERT INTO OPERATIONS_DBM (OPERATION_ID, DBM_ID, CODE_OPERATION_ID, IO) VALUES "
        "(200, 4, 11, 'N'), (201, NULL, 11, 'N'), (202, 4, 12, 'N'), (300, 1, 21, 'N'), (301, 1, 29, 'N'), "
        "(302, 2, 31, 'N'), (303, 1, 31, 'N'), (304, 1, 32, 'N'), (305, 1, 33, 'N'), (400, 3, 39, 'O'), "
        "(401, 3, 39, 'N'), (500, 1, 21, 'N')",
        "INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT) VALUES "
        "(1, 100, 1, 'R', 1000), (2, 100, 2, 'R', 500), (3, 100, 3, 'R', 300), (4, 100, 4, 'R', 4000), "
        "(5, 100, 5, 'R', 2000), (6, 100, 6, 'R', 100), (7, 100, 8, 'R', 800), "
        "(10, 200, 1, 'R', 150), (11, 201, 2, 'R', 70), (12, 202, 1, 'E', 40), (13, 202, 2, 'R', 40), "
        "(20, 300, 4, 'R', 600), (21, 301, 4, 'E', 250), (22, 301, 1, 'R', 250), (23, 302, 1, 'R', 999), "
        "(24, 303, 2, 'E', 30), (25, 303, 3, 'R', 30), (26, 304, 5, 'E', 500), (27, 304, 3, 'R', 500), "
        "(28, 305, 6, 'R', 60), (30, 400, 5, 'R', 1234.56), (31, 401, 5, 'R', 77), (40, 500, 8, 'R', 120)",
    };
    for (const QString& s : sql) c.Execute(s);
}

}  // namespace statements_test
