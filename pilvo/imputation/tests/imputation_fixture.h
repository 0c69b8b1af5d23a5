#pragma once
// The budget of the controller tests: the budget tests' small budget (budget_fixture.h) plus what
// the line dialogs need, so that every level can be overrun on its own.
//
//   line  service    domain  activity  account  budget  counters        expense credit
//   30    AP         PEDA    13LAB     -          0                        0  (the line a DAO uses)
//   31    AP         PEDA    12SOR     -          0                        0
//   32    AP         PEDA    12VOY     -          0     charges 1000   -1000
//   33    SOR (G)    PEDA    13LAB     -       5000                     5000
//   34    INV (Z)    PEDA    13LAB     -       1000                     1000
//   35    EXT (Y)    PEDA    13LAB     -       1000                     1000
//   36    SRH (S)    RESTO   0DENR     -          0                        0
//   37    SRH (S)    RESTO   0CINT     -        500                      500
// Levels (available credit): AP 9000; AP/PEDA 635; AP/PEDA/13LAB 1335 (lines 1, 2 and 30: the line
// id of that choice is 1, although the service-domain-activity-account index lists 30 first);
// AP/PEDA/12SOR 300; SOR credits 100 with 5000 on its line.
// Restriction 7 lets a restricted user see the service SOR only. Series 1 authorises AP and SOR.
// Commitment 900 is on lines 1 (AP/PEDA/13LAB) and 37 (SRH/RESTO/0CINT).
#include "pilvo/budget/tests/budget_fixture.h"

namespace imputation_test {

inline void CreerBudget(qor::db::Connection& c) {
    budget_test::CreerBudget(c);
    for (const char* t : {"AUTORISE_LES_SERVICES", "ENGAGEMENT_IMPUTE"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    const QStringList sql{
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE) VALUES "
        "(4, '0759001X', 'SOR', 'Sorties', 'G'), (5, '0759001X', 'EXT', 'Externat', 'Y')",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (13, 4, 'D'), (14, 5, 'D')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, RESERVE) VALUES "
        "(204, '0759001X', '12VOY', 'Voyages', 'D', 'N')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE, "
        "CHARGES_BRUTES) VALUES (30, 10, 100, 200, NULL, 'O', 0, 0), (31, 10, 100, 203, NULL, 'O', 0, 0), "
        "(32, 10, 100, 204, NULL, 'O', 0, 1000), (33, 13, 100, 200, NULL, 'O', 5000, 0), "
        "(34, 12, 100, 200, NULL, 'O', 1000, 0), (35, 14, 100, 200, NULL, 'O', 1000, 0), "
        "(36, 11, 101, 201, NULL, 'O', 0, 0), (37, 11, 101, 202, NULL, 'O', 500, 0)",
        "INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 4)",
        "INSERT INTO AUTORISE_LES_SERVICES (SERIE_ID, SERVICE_ID) VALUES (1, 10), (1, 13)",
        "INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) VALUES "
        "(900, 1, 100, 100), (900, 37, 50, 50)",
        // The server adds a commitment line to its budget line's counter: the counters stay those of
        // the table above, whatever lines earlier runs left or removed.
        "UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = CASE IMPUTATION_ID WHEN 1 THEN 50 ELSE 0 END "
        "WHERE IMPUTATION_ID IN (1, 37)",
        // The services' credits set apart from their lines' (the base keeps them from the lines), so
        // that the checks of a service are tried on their own: those of the budget above, and these.
        "UPDATE SERVICES SET CREDITS = CASE SERVICE_ID WHEN 10 THEN 10000 WHEN 11 THEN 5000 WHEN 12 THEN 8000 "
        "WHEN 13 THEN 300 WHEN 14 THEN 5000 WHEN 20 THEN 900 END, MOUVEMENTS = CASE SERVICE_ID WHEN 10 THEN 1000 "
        "WHEN 13 THEN 200 ELSE 0 END WHERE SERVICE_ID IN (10, 11, 12, 13, 14, 20)",
    };
    for (const QString& s : sql) c.Execute(s);
}

}  // namespace imputation_test
