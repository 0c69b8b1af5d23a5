#pragma once
// The base the revenue and reduction slip and list tests build alike: the test server's connection and its
// helpers, and the nomenclature of 0750001A both slip kinds are generated over (services AP (G, 1),
// VS (G, 2) and SRH (S, 1), accounts 7067 and 7068, clients DUPONT and MARTIN, receptions 1 confirmed
// and 2 not). Each test then writes its own budget lines and documents.
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/db/statement.h"

namespace qor::pilvo::orders::testing {

inline db::Connection& Base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

inline Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

inline std::int64_t Entier(const char* sql, const db::NamedValues& v = {}) {
    return db::ScalarInteger(Base(), QString::fromUtf8(sql), v);
}

inline void Sql(const char* sql) { Base().Execute(QString::fromUtf8(sql)); }

// `vider` emptied (keys unchecked meanwhile), then the services and accounts above.
inline void CreerServicesEtComptes(std::initializer_list<const char*> vider) {
    qor::testing::SeedEstablishments();
    Sql("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : vider) Base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    Sql("SET FOREIGN_KEY_CHECKS = 1");
    for (const char* s : {
             "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
             "VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), (2, '0750001A', 'VS', 'Vie scolaire', 'G', 2), "
             "(3, '0750001A', 'SRH', 'Restauration', 'S', 1)",
             "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'R'), (12, 2, 'R'), (13, 3, 'R')",
             "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
             "(7067, '7067', 'Participations', 'R'), (7068, '7068', 'Autres', 'R')",
             "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 7067, '0750001A'), "
             "(2, 7068, '0750001A')",
         })
        Sql(s);
}

// The services and accounts, then the clients and receptions above.
inline void CreerNomenclature(std::initializer_list<const char*> vider) {
    CreerServicesEtComptes(vider);
    Sql("INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM) VALUES (1, 'DUPONT'), (2, 'MARTIN')");
    Sql("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME, ORIGINE, NUMERO) VALUES "
        "(1, '0750001A', 'O', 'FE', 1), (2, '0750001A', 'N', 'FE', 2)");
}

// Two workstations generating at once: `dm` generates its slip inside an open transaction of
// `premier`, then `dmAutre` (on `autre`) runs an edition while the first still holds its slip's
// insert; once the second is seen waiting on that lock the first commits. `slip` gets the first
// slip; `second` what the second edition answered. Run it under ASSERT_NO_FATAL_FAILURE.
template <class Module, class Resultat>
void GenererEnConcurrence(TdmMain& premier, Module& dm, TdmMain& autre, Module& dmAutre, std::int64_t& slip,
                          Resultat& second) {
    premier.StartTrans(true);
    slip = dm.GenererBordereau();
    ASSERT_NE(slip, -1);
    std::thread t([&] { second = dmAutre.EditionBordereau([](std::int64_t) { return true; }); });
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.MyConnection().ConnectionId(),
                                             QStringLiteral("INSERT INTO BORDEREAUX %")));
    premier.CommitTrans();
    t.join();
}

}  // namespace qor::pilvo::orders::testing
