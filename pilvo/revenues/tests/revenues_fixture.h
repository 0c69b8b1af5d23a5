#pragma once
// A small revenue budget of 0750001A for the revenue tests:
//   services AP (ref 1, revenue service 11, forecast 1000) and VS (ref 2, revenue service 12); SRH
//   (ref 3) has no revenue service yet;
//   accounts 7067 (establishment account 1) and 7068 (no account yet);
//   domains D1 (21) and D2 (22), activity A1 (31);
//   budget lines 1 AP 7067 (budgeted 500), 2 AP D1 7067, 3 AP D2 7067, 4 VS 7067.
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "platform/db/statement.h"

namespace qor::pilvo::revenues::testing {

inline db::Connection& Base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

inline void Sql(const char* sql) { Base().Execute(QString::fromUtf8(sql)); }

inline std::int64_t Entier(const char* sql, const db::NamedValues& v = {}) {
    return db::ScalarInteger(Base(), QString::fromUtf8(sql), v);
}

inline Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// RECETTES_EN_COURS of a budget line, as "0.00".
inline QString EnCours(int imputation) {
    return db::ScalarCurrency(Base(), QStringLiteral("SELECT RECETTES_EN_COURS FROM IMPUTATIONS WHERE IMPUTATION_ID = :I"),
                              {{QStringLiteral("I"), imputation}})
        .toString(2);
}

inline void CreerBudgetRecettes() {
    qor::testing::SeedEstablishments();
    Sql("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t :
         {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "COMPTES", "COMPTES_REFERENCES", "DOMAINES", "ACTIVITES",
          "PROFILS_POUR_SERVICES", "PROFILS_POUR_DOMAINES", "PROFILS_POUR_ACTIVITES", "RECETTES_SAISIES",
          "RECETTES_IMPUTATIONS", "MEMOIRES", "MEMOIRES_PRESTATIONS", "RECTIFS_MEMOIRE", "RECTIFS_PRESTATIONS",
          "PRESTATIONS", "CLIENTS_MEMOIRE", "ORDRES_RECETTES", "FACTURES_EXT"})
        Base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    Sql("SET FOREIGN_KEY_CHECKS = 1");
    for (const char* s : {
             "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
             "VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), (2, '0750001A', 'VS', 'Vie scolaire', 'G', 2), "
             "(3, '0750001A', 'SRH', 'Restauration', 'S', 1)",
             "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'R'), (12, 2, 'R')",
             "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
             "(7067, '7067', 'Participations', 'R'), (7068, '7068', 'Autres', 'R')",
             "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 7067, '0750001A')",
             "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) VALUES "
             "(21, '0750001A', 'D1', 'Domaine un', 'R'), (22, '0750001A', 'D2', 'Domaine deux', NULL)",
             "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (31, '0750001A', 'A1', 'Activité')",
             "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) VALUES "
             "(1, 11, NULL, NULL, 1, 500), (2, 11, 21, NULL, 1, 0), (3, 11, 22, NULL, 1, 0), (4, 12, NULL, NULL, 1, 0)",
             // The service's forecast set apart from its lines' (the base keeps it from the lines), so
             // that the service's own check is tried on its own.
             "UPDATE SERVICES SET CREDITS = 1000 WHERE SERVICE_ID = 11",
         })
        Sql(s);
}

// The books check of a scenario on this fixture: the service's forecast set apart above is put back
// to what its lines hold first, as the base would keep it.
inline void ExpectBooksBalancedFromLines() {
    Sql("UPDATE SERVICES s SET CREDITS = (SELECT COALESCE(SUM(i.BUDGETISE), 0) FROM IMPUTATIONS i "
        "WHERE i.SERVICE_ID = s.SERVICE_ID)");
    qor::testing::ExpectBooksBalanced(Base());
}

// The two ways an edition of documents fails, with what its message must name: the print throws, or
// the base refuses a write on `table` (a column it lacks).
struct EchecEdition {
    std::function<bool(const std::vector<std::int64_t>&)> imprimer;
    QString cause;
};
inline std::vector<EchecEdition> EchecsEdition(db::Connection& c, const char* table) {
    return {
        {[](const std::vector<std::int64_t>&) -> bool { throw std::runtime_error("imprimante"); }, QStringLiteral("imprimante")},
        {[&c, table](const std::vector<std::int64_t>&) -> bool {
             db::Run(c, QStringLiteral("UPDATE ") + QString::fromLatin1(table) + QStringLiteral(" SET COLONNE_ABSENTE = 1"));
             return true;
         },
         QStringLiteral("COLONNE_ABSENTE")},
    };
}

}  // namespace qor::pilvo::revenues::testing
