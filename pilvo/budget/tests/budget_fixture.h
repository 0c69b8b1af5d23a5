#pragma once
// One small budget on the test base, shared by the budget tests: establishment "0759001X" with the
// services AP (general), SRH (catering) and INV (capital operations), domains with reserve letters
// and accented labels, and expense and revenue budget lines whose counters give known credits.
//
//   line  service  domain  activity  account  budget  counters                                 expense credit
//   1     AP       PEDA    13LAB     6068     1000    charges 100, commitments 50, liq. 20, rev. 5   835
//   2     AP       PEDA    13LAB     6011      500                                                    500
//   3     AP       PEDA    12SOR     6068      300                                                    300
//   4     AP       EPS     13LAB     6068      200    not valid                                       200
//   5     SRH      RESTO   0DENR     6011     4000    charges 1000                                   3000
//   6     AP (R)   PEDA    13LAB     7067      800    receipts 100, cancelled 10, in course 50   710 / 660
//   7     AP (R)   -       -         7067       50                                                   50
// Service credits: AP 10000 - 1000, SRH 5000, INV 0.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "db/testing/test_database.h"
#include "framework/message_dialog.h"
#include "platform/db/connection.h"

namespace budget_test {

inline const QString kEtab = QStringLiteral("0759001X");

inline void CreerBudget(qor::db::Connection& c) {
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES",
                          "COMPTES_REFERENCES", "DOMAINES_ACTIVITES_COMPTES", "SERVICES_DOMAINES", "SERVICES_ACTIVITES",
                          "PROFILS_POUR_SERVICES", "PROFILS_POUR_DOMAINES", "PROFILS_POUR_ACTIVITES", "LIGNES_OPERATIONS",
                          "OPERATIONS_DBM", "DBM", "CODES_OPERATIONS", "OPERATIONS"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    const QStringList sql{
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE) VALUES "
        "(1, '0759001X', 'AP', 'Activités pédagogiques', 'G'), (2, '0759001X', 'SRH', 'Restauration et hébergement', 'S'), "
        "(3, '0759001X', 'INV', 'Investissements', 'Z')",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES "
        "(10, 1, 'D'), (11, 2, 'D'), (12, 3, 'D'), (20, 1, 'R')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, RESERVE, UTILISATION) VALUES "
        "(100, '0759001X', 'PEDA', 'Pédagogie', 'N', ' '), (101, '0759001X', 'RESTO', 'Restauration', 'O', ' '), "
        "(102, '0759001X', 'EPS', 'Éducation physique', 'N', ' '), (103, '0759001X', 'ÉTUDE', 'Études dirigées', 'N', ' '), "
        "(104, '0759001X', 'EXAM', 'Examens', 'N', ' ')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, RESERVE) VALUES "
        "(200, '0759001X', '13LAB', 'Laboratoires', ' ', 'N'), (201, '0759001X', '0DENR', 'Denrées', 'D', 'O'), "
        "(202, '0759001X', '0CINT', 'Charges internes', 'D', 'M'), (203, '0759001X', '12SOR', 'Sorties éducatives', 'D', 'N')",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, OPERATION_EN_CAPITAL, RESERVE) "
        "VALUES (6068, '6068', 'Autres fournitures', 'D', 'N', 'N'), (6011, '6011', 'Denrées', 'D', 'N', 'O'), "
        "(6588, '6588', 'Charges internes', 'D', 'N', 'O'), (2184, '2184', 'Mobilier', 'D', 'O', 'N'), "
        "(7067, '7067', 'Participations', 'R', 'N', 'N')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1000, 6068, '0759001X'), "
        "(1001, 6011, '0759001X'), (1002, 6588, '0759001X'), (1003, 2184, '0759001X'), (1004, 7067, '0759001X')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE, "
        "CHARGES_BRUTES, ENGAGEMENTS_EN_COURS, LIQUIDATIONS_EN_COURS, REVERSEMENTS, RECETTES_BRUTES, "
        "ANNULATIONS_RECETTES, RECETTES_EN_COURS) VALUES "
        "(1, 10, 100, 200, 1000, 'O', 1000, 100, 50, 20, 5, 0, 0, 0), "
        "(2, 10, 100, 200, 1001, 'O', 500, 0, 0, 0, 0, 0, 0, 0), "
        "(3, 10, 100, 203, 1000, 'O', 300, 0, 0, 0, 0, 0, 0, 0), "
        "(4, 10, 102, 200, 1000, 'N', 200, 0, 0, 0, 0, 0, 0, 0), "
        "(5, 11, 101, 201, 1001, 'O', 4000, 1000, 0, 0, 0, 0, 0, 0), "
        "(6, 20, 100, 200, 1004, 'O', 800, 0, 0, 0, 0, 100, 10, 50), "
        "(7, 20, NULL, NULL, 1004, 'O', 50, 0, 0, 0, 0, 0, 0, 0)",
        "INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION) VALUES "
        "('RESTO', '0DENR', '6011', 'D'), ('RESTO', '0CINT', '6588', 'D'), ('PEDA', '13LAB', '60', 'D')",
        // The services' credits set apart from their lines' (the base keeps them from the lines), so
        // that the checks of a service are tried on their own.
        "UPDATE SERVICES SET CREDITS = CASE SERVICE_ID WHEN 10 THEN 10000 WHEN 11 THEN 5000 WHEN 20 THEN 900 ELSE 0 END, "
        "MOUVEMENTS = CASE SERVICE_ID WHEN 10 THEN 1000 ELSE 0 END WHERE SERVICE_ID IN (10, 11, 12, 20)",
    };
    for (const QString& s : sql) c.Execute(s);
}

// A test of a document's lines against the small budget: its own application connection, the
// budget made again before each test, and every message a check shows recorded instead of shown.
class TestLignesBudget : public ::testing::Test {
  protected:
    std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installe{boite};
    void SetUp() override { CreerBudget(*c); }
};

}  // namespace budget_test
