#pragma once
// A small chapter-based budget on the test base, shared by the chapter tests, built over the budget
// tests' services and accounts (establishment "0759001X", expense service 10, revenue service 20).
//
// Reference chapters: 1 A1, 2 B1, 3 J1 (service "Z"), 4 A2, 5 C1 (expenses); 11 "70", 12 "74",
// 13 "R9" (revenue, no establishment chapter).
// Chapters of 0759001X: 101 A1 (5000 - 1200), 102 B1 (2000), 103 J1 (1000), 104 A2 (700 - 100),
// 105 C1 (every line closed); revenue 111 "70" "Ventes du lycée" (900 - 100), 112 "74" (no line);
// 198 A1 of another establishment.
// Management codes: 21 LABO, 22 EPS, 23 VOY; 29 XX of another establishment.
//
//   line  chapter  account  code   counters                                        credit
//   101   A1       6011     LABO   budget 1000, charges 100, comm. 50, liq. 20, rev. 5   835
//   102   A1       6011     EPS    budget 400                                            400
//   103   A1       6011     -      budget 250, charges 50                                200
//   104   A1       6061     VOY    budget 300, commitments 100                           200
//   105   A1       6068     -      budget 100, closed
//   106   B1       6068     LABO   budget 600                                            600
//   110   B1       2184     -      budget 500 (capital)                                  500
//   107   J1       2184     -      budget 1000 (capital)                                1000
//   108   A2       6091     -      budget 80 (attenuation account)                        80
//   113   C1       6011     -      closed
//   109   198      6068     -      other establishment
//   111   "70"     7067     -      budget 800, receipts 100, cancelled 10, in course 50  710
//   112   "70"     7067     LABO   budget 200, receipts 20                               180
// User 301 may use chapters A1 and A2 (restriction 31); series 41 allows B1 and J1.
#include <QStringList>

#include "pilvo/budget/tests/budget_fixture.h"

namespace chapters_test {

inline void CreerChapitres(qor::db::Connection& c) {
    budget_test::CreerBudget(c);
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"CHAPITRES", "CHAPITRES_REFERENCES", "CODES_GESTIONS", "AUTORISE_LES_CHAPITRES",
                          "PROFILS_POUR_CHAPITRES", "ACCEDE"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    const QStringList sql{
        "INSERT INTO CHAPITRES_REFERENCES (CHAPITRE_REFERENCE_ID, CODE, LIBELLE, CODE_SERVICE, UTILISATION) VALUES "
        "(1, 'A1', 'Activités pédagogiques', 'A', 'D'), (2, 'B1', 'Administration', 'B', 'D'), "
        "(3, 'J1', 'Opérations en capital', 'z', 'D'), (4, 'A2', 'Vie de l''élève', 'A', 'D'), "
        "(5, 'C1', 'Restauration', 'C', 'D'), (11, '70', 'Ventes', 'A', 'R'), (12, '74', 'Subventions', 'A', 'R'), "
        "(13, 'R9', 'Recettes diverses', 'A', 'R')",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, OPERATION_EN_CAPITAL, "
        "ATTENUATION, RESERVE, TYPE_ETABLISSEMENT) VALUES "
        "(6061, '6061', 'Fournitures non stockables', 'D', 'N', 'N', 'N', 'A'), "
        "(6091, '6091', 'Rabais sur achats', 'D', 'N', 'O', 'N', 'A'), "
        "(7441, '7441', 'Subventions de l''État', 'R', 'N', 'N', 'N', 'A'), "
        "(7068, '7068', 'Autres prestations', 'R', 'N', 'N', 'N', 'C'), "
        "(7000, '7.', 'Produits', 'R', 'N', 'N', 'N', 'A'), "
        "(1311, '1311', 'Subventions d''équipement', 'R', 'O', 'N', 'N', 'A')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES "
        "(1005, 6061, '0759001X'), (1006, 6091, '0759001X'), (1007, 7441, '0759001X')",
        "INSERT INTO CHAPITRES (CHAPITRE_ID, ETABLISSEMENT_ID, CHAPITRE_REFERENCE_ID, LIBELLE, UTILISATION, CREDITS, "
        "MOUVEMENTS) VALUES "
        "(101, '0759001X', 1, 'Activités pédagogiques', 'D', 5000, 1200), "
        "(102, '0759001X', 2, 'Administration', 'D', 2000, 0), (103, '0759001X', 3, 'Capital', 'D', 1000, 0), "
        "(104, '0759001X', 4, 'Vie de l''élève', 'd', 700, 100), (105, '0759001X', 5, 'Restauration', 'D', 300, 0), "
        "(111, '0759001X', 11, 'Ventes du lycée', 'R', 900, 100), (112, '0759001X', 12, 'Subventions', 'R', 300, 0), "
        "(198, '0750001A', 1, 'Ailleurs', 'D', 99, 0)",
        "INSERT INTO CODES_GESTIONS (CODE_GESTION_ID, ETABLISSEMENT_ID, CODE_GESTION, LIBELLE) VALUES "
        "(21, '0759001X', 'LABO', 'Laboratoires'), (22, '0759001X', 'EPS', 'Sport'), (23, '0759001X', 'VOY', 'Voyages'), "
        "(29, '0750001A', 'XX', 'Ailleurs')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, CHAPITRE_ID, CODE_GESTION_ID, VALIDE, BUDGETISE, "
        "CHARGES_BRUTES, ENGAGEMENTS_EN_COURS, LIQUIDATIONS_EN_COURS, REVERSEMENTS, RECETTES_BRUTES, "
        "ANNULATIONS_RECETTES, RECETTES_EN_COURS) VALUES "
        "(101, 10, 1001, 101, 21, 'O', 1000, 100, 50, 20, 5, 0, 0, 0), "
        "(102, 10, 1001, 101, 22, 'o', 400, 0, 0, 0, 0, 0, 0, 0), "
        "(103, 10, 1001, 101, NULL, 'O', 250, 50, 0, 0, 0, 0, 0, 0), "
        "(104, 10, 1005, 101, 23, 'O', 300, 0, 100, 0, 0, 0, 0, 0), "
        "(105, 10, 1000, 101, NULL, 'N', 100, 0, 0, 0, 0, 0, 0, 0), "
        "(106, 10, 1000, 102, 21, 'O', 600, 0, 0, 0, 0, 0, 0, 0), "
        "(110, 10, 1003, 102, NULL, 'O', 500, 0, 0, 0, 0, 0, 0, 0), "
        "(107, 10, 1003, 103, NULL, 'O', 1000, 0, 0, 0, 0, 0, 0, 0), "
        "(108, 10, 1006, 104, NULL, 'O', 80, 0, 0, 0, 0, 0, 0, 0), "
        "(113, 10, 1001, 105, NULL, 'N', 300, 0, 0, 0, 0, 0, 0, 0), "
        "(109, 10, 1000, 198, NULL, 'O', 99, 0, 0, 0, 0, 0, 0, 0), "
        "(111, 20, 1004, 111, NULL, 'O', 800, 0, 0, 0, 0, 100, 10, 50), "
        "(112, 20, 1004, 111, 21, 'O', 200, 0, 0, 0, 0, 20, 0, 0)",
        "INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_CHAPITRE_ID) VALUES "
        "(301, '0759001X', 1, 31), (301, '0750001A', 1, 32)",
        "INSERT INTO PROFILS_POUR_CHAPITRES (RESTRICTION_CHAPITRE_ID, CHAPITRE_REFERENCE_ID) VALUES "
        "(31, 1), (31, 4), (32, 2)",
        "INSERT INTO AUTORISE_LES_CHAPITRES (SERIE_ID, CHAPITRE_REFERENCE_ID) VALUES (41, 2), (41, 3), (42, 1)",
    };
    for (const QString& s : sql) c.Execute(s);
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
}

}  // namespace chapters_test
