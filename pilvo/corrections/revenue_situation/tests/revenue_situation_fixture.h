#pragma once
// A small revenue budget of 0750001A (LYCEE CONDORCET) whose situation is known by hand.
//
//   line  service (type)  domain  activity  account  year's counters                       reversal counters
//   1     AP  (G, 1)      PEDA    0LAB      7067     budget 500, revenues 400 (100 under)
//   2     AP              LABO    0SOR      7067     budget 100, revenues 150, cancelled 20
//                                                    (net 130: 30 over)
//   3     SRH (S, 2)      -       -         7062     budget 1000, revenues 1010, cancelled 10   budget 200, revenues 50,
//                                                    (residual 0)                              pending 10, cancelled 0
//   4     SRH             PEDA    -         7062     budget 50
//   5     INV (Z, 3)      CAP     0EQP      1311     budget 300, revenues 100
//   6     AP  expense     DEP     0LAB      -        budget 999 (an expense line: never in the situation)
//   7     AP of 0750002B  PEDB    -         -        budget 777 (another establishment)
//
// Restriction 9 of services lets through the services of reference AP only.
#include <QString>
#include <QStringList>

#include "ledrin/ledger/tests/references_fixture.h"
#include "platform/db/statement.h"

namespace revenue_situation_test {

inline qor::db::Connection& Base() {
    static std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

inline void CreerBudget() {
    qor::testing::SeedEstablishments();
    auto& c = Base();
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES",
                          "COMPTES_REFERENCES", "PROFILS_POUR_SERVICES", "PROFILS_POUR_DOMAINES", "PROFILS_POUR_ACTIVITES"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    const QStringList sql{
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), "
        "(3, '0750001A', 'SRH', 'Restauration et hébergement', 'S', 2), (4, '0750001A', 'INV', 'Investissements', 'Z', 3), "
        "(5, '0750002B', 'AP', 'Activités pédagogiques', 'G', 1)",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (21, 1, 'R'), (23, 3, 'R'), "
        "(24, 4, 'R'), (11, 1, 'D'), (31, 5, 'R')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (100, '0750001A', 'PEDA', 'Pédagogie'), "
        "(101, '0750001A', 'LABO', 'Laboratoires'), (102, '0750001A', 'CAP', 'Capital'), (103, '0750001A', 'DEP', 'Dépenses'), "
        "(104, '0750002B', 'PEDB', 'Pédagogie B')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (200, '0750001A', '0LAB', 'Laboratoires'), "
        "(201, '0750001A', '0SOR', 'Sorties'), (203, '0750001A', '0EQP', 'Equipement')",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
        "(7067, '7067', 'Participations', 'R'), (7062, '7062', 'Hébergement', 'R'), (1311, '1311', 'Subventions', 'R')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 7067, '0750001A'), "
        "(2, 7062, '0750001A'), (3, 1311, '0750001A')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE, RECETTES_BRUTES, "
        "ANNULATIONS_RECETTES, RECETTES_EN_COURS, BUDGETISE_EXTOURNE, RECETTES_BRUTES_EXTOURNE, RECETTES_EN_COURS_EXTOURNE) VALUES "
        "(1, 21, 100, 200, 1, 500, 400, 0, 0, 0, 0, 0), "
        "(2, 21, 101, 201, 1, 100, 150, 20, 0, 0, 0, 0), "
        "(3, 23, NULL, NULL, 2, 1000, 1010, 10, 0, 200, 50, 10), "
        "(4, 23, 100, NULL, 2, 50, 0, 0, 0, 0, 0, 0), "
        "(5, 24, 102, 203, 3, 300, 100, 0, 0, 0, 0, 0), "
        "(6, 11, 103, 200, NULL, 999, 0, 0, 0, 0, 0, 0), "
        "(7, 31, 104, NULL, NULL, 777, 0, 0, 0, 0, 0, 0)",
        "INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (9, 1)",
    };
    for (const QString& s : sql) c.Execute(s);
}

}  // namespace revenue_situation_test
