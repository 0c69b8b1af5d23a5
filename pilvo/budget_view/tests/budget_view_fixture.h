#pragma once
// One budget of LYCEE CONDORCET (0750001A) for the budget view and its prints, every figure chosen so
// that the view's totals and the balance can be worked out by hand:
//
//   line  service    side  domain  activity  account  budget  counters                        available
//   1     AP  (G)    D     PEDA    13LAB     6068     1000    charges 100, commit. 50,        835
//                                                             liquid. 20, reversals 5
//   2     AP         D     PEDA    13LAB     6011      500                                     500
//   3     AP         D     PEDA    12SOR     6068      300                                     300
//   4     AP         D     OP-SPE  0AMOR     6811      200    (self-financing adjustment)      200
//   5     AP         D     OP-SPE  0PROV1    6811       50    (self-financing adjustment)       50
//   6     AP         D     VIDE    13LAB     6068        0    not valid, no counter: out of use
//   7     SRH (S)    D     RESTO   0DENR     6011     4000    charges 1000                    3000
//   8     SRH        D     OP-SPE  0AMOR     6811      100    (self-financing adjustment)      100
//   9     AP         R     PEDA    13LAB     7067      800    receipts 100, cancelled 10,     660
//                                                             in course 50
//   10    AP         R     PEDA    13LAB     7441      400                                     400
//   11    SRH        R     RESTO   0DENR     7067     5000                                    5000
//   12    SRH        R     OP-SPE  0AMOR     7761       30    (adjustment, account 776)         30
//   13    AP         R     PEDA    12SOR     7811       20    (adjustment, account 78)          20
//   14    OPC (Z)    D     PEDA    13LAB     2184      700                                     700
//   15    OPC        D     OP-SPE  0AMOR     2184       60    capital: no adjustment            60
//   16    OPC        R     PEDA    13LAB     1021      150    capital resource                 150
//   17    OPC        R     PEDA    13LAB     1318       40    capital resource                  40
//   18    OPC        R     PEDA    13LAB     1381       25    capital resource                  25
//   19    OPC        R     PEDA    13LAB     1391     1000    not a capital resource          1000
//   20    AP         R     PEDA    13LAB     1021       77    operating revenue                 77
//   21    XX of COLLEGE BALZAC (0750002B)     6068     9999    another establishment
//
// Expense services: AP 2050 (available 1885), SRH 4100 (3100), OPC 760 (760): 6910 (5745).
// Revenue services: AP 1297 (available 1157), SRH 5030 (5030), OPC 1215 (1215): 7542 (7402).
// Balance: operating expenses 6150, revenue 6327, result 177, adjustments 350 - 50 = 300, CAF 477;
// capital uses 760, resources 215; drawing on working capital 68; both totals 760.
#include <QString>
#include <QStringList>

#include "platform/db/connection.h"

namespace budget_view_test {

inline void CreerBudget(qor::db::Connection& c, bool provisoire = false) {
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES",
                          "COMPTES", "COMPTES_REFERENCES", "OPERATIONS_BI", "OPERATIONS"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    const QStringList sql{
        QStringLiteral(
            "INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (1, '0750001A', 'I')"),
        QStringLiteral("INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE) VALUES (1, '%1')")
            .arg(provisoire ? QLatin1Char('P') : QLatin1Char('E')),
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, "
        "TYPE_SERVICE) VALUES "
        "(1, '0750001A', 'AP', 'Activités pédagogiques', 'G'), (2, '0750001A', 'SRH', 'Restauration', 'S'), "
        "(3, '0750001A', 'OPC', 'Opérations en capital', 'Z'), (9, '0750002B', 'XX', 'Autre', 'G')",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (10, 1, 'D'), (11, 2, "
        "'D'), "
        "(12, 3, 'D'), (20, 1, 'R'), (21, 2, 'R'), (22, 3, 'R'), (90, 9, 'D')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
        "(100, '0750001A', 'PEDA', 'Pédagogie'), (101, '0750001A', 'OP-SPE', 'Opérations spécifiques'), "
        "(102, '0750001A', 'RESTO', 'Restauration'), (103, '0750001A', 'VIDE', 'Sans ligne en usage')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
        "(200, '0750001A', '13LAB', 'Laboratoires'), (201, '0750001A', '0AMOR', 'Amortissements'), "
        "(202, '0750001A', '0DENR', 'Denrées'), (203, '0750001A', '12SOR', 'Sorties'), "
        "(204, '0750001A', '0PROV1', 'Provisions')",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
        "(6068, '6068', 'Autres fournitures', 'D'), (6011, '6011', 'Denrées', 'D'), (6811, '6811', "
        "'Dotations', 'D'), "
        "(2184, '2184', 'Mobilier', 'D'), (7067, '7067', 'Participations', 'R'), (7441, '7441', "
        "'Subventions', 'R'), "
        "(7761, '7761', 'Produits de cessions', 'R'), (7811, '7811', 'Reprises', 'R'), "
        "(1021, '1021', 'Dotation', 'R'), (1318, '1318', 'Subventions autres', 'R'), "
        "(1381, '1381', 'Autres subventions', 'R'), (1391, '1391', 'Subventions inscrites', 'R')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES "
        "(1, 6068, '0750001A'), (2, 6011, '0750001A'), (3, 6811, '0750001A'), (4, 2184, '0750001A'), "
        "(5, 7067, '0750001A'), (6, 7441, '0750001A'), (7, 7761, '0750001A'), (8, 7811, '0750001A'), "
        "(9, 1021, '0750001A'), (10, 1318, '0750001A'), (11, 1381, '0750001A'), (12, 1391, '0750001A'), "
        "(13, 6068, '0750002B')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, "
        "BUDGETISE, "
        "CHARGES_BRUTES, ENGAGEMENTS_EN_COURS, LIQUIDATIONS_EN_COURS, REVERSEMENTS, RECETTES_BRUTES, "
        "ANNULATIONS_RECETTES, RECETTES_EN_COURS) VALUES "
        "(1, 10, 100, 200, 1, 'O', 1000, 100, 50, 20, 5, 0, 0, 0), "
        "(2, 10, 100, 200, 2, 'O', 500, 0, 0, 0, 0, 0, 0, 0), "
        "(3, 10, 100, 203, 1, 'O', 300, 0, 0, 0, 0, 0, 0, 0), "
        "(4, 10, 101, 201, 3, 'O', 200, 0, 0, 0, 0, 0, 0, 0), "
        "(5, 10, 101, 204, 3, 'O', 50, 0, 0, 0, 0, 0, 0, 0), "
        "(6, 10, 103, 200, 1, 'N', 0, 0, 0, 0, 0, 0, 0, 0), "
        "(7, 11, 102, 202, 2, 'O', 4000, 1000, 0, 0, 0, 0, 0, 0), "
        "(8, 11, 101, 201, 3, 'O', 100, 0, 0, 0, 0, 0, 0, 0), "
        "(9, 20, 100, 200, 5, 'O', 800, 0, 0, 0, 0, 100, 10, 50), "
        "(10, 20, 100, 200, 6, 'O', 400, 0, 0, 0, 0, 0, 0, 0), "
        "(11, 21, 102, 202, 5, 'O', 5000, 0, 0, 0, 0, 0, 0, 0), "
        "(12, 21, 101, 201, 7, 'O', 30, 0, 0, 0, 0, 0, 0, 0), "
        "(13, 20, 100, 203, 8, 'O', 20, 0, 0, 0, 0, 0, 0, 0), "
        "(14, 12, 100, 200, 4, 'O', 700, 0, 0, 0, 0, 0, 0, 0), "
        "(15, 12, 101, 201, 4, 'O', 60, 0, 0, 0, 0, 0, 0, 0), "
        "(16, 22, 100, 200, 9, 'O', 150, 0, 0, 0, 0, 0, 0, 0), "
        "(17, 22, 100, 200, 10, 'O', 40, 0, 0, 0, 0, 0, 0, 0), "
        "(18, 22, 100, 200, 11, 'O', 25, 0, 0, 0, 0, 0, 0, 0), "
        "(19, 22, 100, 200, 12, 'O', 1000, 0, 0, 0, 0, 0, 0, 0), "
        "(20, 20, 100, 200, 9, 'O', 77, 0, 0, 0, 0, 0, 0, 0), "
        "(21, 90, NULL, NULL, 13, 'O', 9999, 0, 0, 0, 0, 0, 0, 0)",
    };
    for (const QString& s : sql) c.Execute(s);
}

}  // namespace budget_view_test
