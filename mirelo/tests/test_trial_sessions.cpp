// The end of what a dead load left running in a restore's trial base, on the shared test server: the
// load's own sessions go, and no session of another base, account or test beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "db/testing/test_database.h"
#include "mirelo/base_objects.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"

namespace qor::mirelo {
namespace {

qint64 entier(db::Connection& c, const QString& sql) {
    db::Query q(&c, sql);
    q.Open();
    return q.Fields(0).AsLargeInt();
}

bool listee(db::Connection& observateur, qint64 id) {
    return entier(observateur, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id)) == 1;
}

class SessionsEssai : public ::testing::Test {
  protected:
    const QString pid = QString::number(::getpid());
    // The restore's account (every right, as the maintenance account), and a workstation's.
    const QString maintenance = QStringLiteral("MIRK") + pid, poste = QStringLiteral("MIRP") + pid;
    const QString base = qor::testing::TestDatabase::Instance().Name();
    const QString essai = base + QStringLiteral("_rst");
    std::unique_ptr<db::Connection> admin = qor::testing::TestDatabase::Instance().ConnectAdmin();

    void SetUp() override {
        for (const QString& b : {essai, essai + QStringLiteral("2"), base + QStringLiteral("_rs")})
            admin->Execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(b));
        admin->Execute(QStringLiteral("CREATE OR REPLACE USER '%1'@'127.0.0.1' IDENTIFIED BY 'k-%2'").arg(maintenance, pid));
        admin->Execute(QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO '%1'@'127.0.0.1'").arg(maintenance));
        admin->Execute(QStringLiteral("CREATE OR REPLACE USER '%1'@'127.0.0.1' IDENTIFIED BY 'p-%2'").arg(poste, pid));
        admin->Execute(QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'127.0.0.1'").arg(essai, poste));
    }
    void TearDown() override {
        for (const QString& b : {essai, essai + QStringLiteral("2"), base + QStringLiteral("_rs")})
            admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(b));
        admin->Execute(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1', '%2'@'127.0.0.1'").arg(maintenance, poste));
    }
    // A session over TCP, as the programs open theirs.
    std::unique_ptr<db::Connection> ouvrir(const QString& compte, const QString& motDePasse, const QString& surBase) {
        db::ConnectionParams p = qor::testing::TestDatabase::Instance().AppParams();
        p.user = compte;
        p.password = motDePasse;
        p.database = surBase;
        auto c = std::make_unique<db::Connection>();
        c->Open(p);
        return c;
    }
};

// The restore's own sessions in the trial base go, idle or still running a statement, and the call
// returns once the server no longer lists them; every other session on the server stays as it was:
// the caller's own, the same account's in a base whose name begins with the trial base's or is one
// letter short of it, another account's in the trial base itself, an administrator's there.
TEST_F(SessionsEssai, OnlyTheRestoresOwnSessionsInTheTrialBaseAreEnded) {
    const QString mdp = QStringLiteral("k-") + pid;
    auto appelant = ouvrir(maintenance, mdp, QStringLiteral("information_schema"));
    auto chargementOisif = ouvrir(maintenance, mdp, essai);
    auto chargementEnCours = ouvrir(maintenance, mdp, essai);
    struct Temoin {
        const char* nom;
        std::unique_ptr<db::Connection> c;
        qint64 id = 0;
    };
    std::vector<Temoin> temoins;
    temoins.push_back({"the same account in a base whose name begins with the trial base's",
                       ouvrir(maintenance, mdp, essai + QStringLiteral("2"))});
    temoins.push_back({"the same account in a base whose name the trial base's begins with",
                       ouvrir(maintenance, mdp, base + QStringLiteral("_rs"))});
    temoins.push_back({"the same account in the base being restored", ouvrir(maintenance, mdp, base)});
    temoins.push_back({"a workstation's account in the trial base", ouvrir(poste, QStringLiteral("p-") + pid, essai)});
    temoins.push_back({"an administrator in the trial base", qor::testing::TestDatabase::Instance().ConnectAdmin()});
    temoins.back().c->Execute(QStringLiteral("USE `%1`").arg(essai));
    for (Temoin& t : temoins) t.id = static_cast<qint64>(t.c->ConnectionId());
    const qint64 idAppelant = static_cast<qint64>(appelant->ConnectionId());
    const qint64 idOisif = static_cast<qint64>(chargementOisif->ConnectionId());
    const qint64 idEnCours = static_cast<qint64>(chargementEnCours->ConnectionId());

    // A statement of the load still at work on the server.
    std::atomic<bool> perdue{false};
    std::thread charge([&] {
        try {
            chargementEnCours->Execute(QStringLiteral("DO SLEEP(120)"));
        } catch (const db::DbConnectionLost&) {
            perdue = true;
        } catch (const db::DbError&) {
        }
    });
    const auto debut = std::chrono::steady_clock::now();
    while (entier(*admin, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 AND "
                                         "INFO LIKE 'DO SLEEP%'").arg(idEnCours)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    EXPECT_EQ(TerminerSessionsEssai(*appelant, essai), 0);
    charge.join();
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(60));
    EXPECT_TRUE(perdue);
    EXPECT_FALSE(listee(*admin, idOisif));
    EXPECT_FALSE(listee(*admin, idEnCours));
    EXPECT_THROW(chargementOisif->Execute(QStringLiteral("DO 1")), db::DbConnectionLost);

    // Everything else goes on, on its own session.
    EXPECT_EQ(entier(*appelant, QStringLiteral("SELECT CONNECTION_ID()")), idAppelant);
    for (Temoin& t : temoins) {
        SCOPED_TRACE(t.nom);
        EXPECT_TRUE(listee(*admin, t.id));
        EXPECT_EQ(entier(*t.c, QStringLiteral("SELECT CONNECTION_ID()")), t.id);
    }

    // Nothing of the load left: the call does not wait.
    const auto ensuite = std::chrono::steady_clock::now();
    EXPECT_EQ(TerminerSessionsEssai(*appelant, essai), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - ensuite, std::chrono::seconds(5));
}

}  // namespace
}  // namespace qor::mirelo
