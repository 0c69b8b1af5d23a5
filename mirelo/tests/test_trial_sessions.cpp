// The end of what a dead load left running in a restore's trial base, on the shared test server: the
// load's own session goes, and no other session: not even one of the same account that the server
// lists in the trial base.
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

// The load's session goes, idle or still running a statement, and the call returns once the server
// no longer lists it; every other session on the server stays as it was: the caller's own, sessions of
// the restore's own account that the server lists in the trial base without being the load (a query
// of information_schema reading that base in passing is listed there: one runs throughout), in a base
// whose name begins with the trial base's or is one letter short of it, in the base being restored,
// another account's in the trial base itself, an administrator's there.
TEST_F(SessionsEssai, OnlyTheLoadsOwnSessionIsEnded) {
    const QString mdp = QStringLiteral("k-") + pid;
    QByteArray prise = DebutChargement(essai).trimmed();
    prise.chop(1);  // its ";", for a statement of its own here
    for (const bool enCours : {false, true}) {
        SCOPED_TRACE(enCours ? "the load still runs a statement" : "the load is idle");
        auto appelant = ouvrir(maintenance, mdp, QStringLiteral("information_schema"));
        auto chargement = ouvrir(maintenance, mdp, essai);
        chargement->Execute(QString::fromLatin1(prise));
        struct Temoin {
            const char* nom;
            std::unique_ptr<db::Connection> c;
            qint64 id = 0;
        };
        std::vector<Temoin> temoins;
        temoins.push_back({"the same account listed in the trial base", ouvrir(maintenance, mdp, essai)});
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
        const qint64 idChargement = static_cast<qint64>(chargement->ConnectionId());

        // Another program's reading of its own base's triggers, under the restore's account.
        auto lecteur = ouvrir(maintenance, mdp, QStringLiteral("information_schema"));
        std::atomic<bool> lire{true}, lecteurPerdu{false};
        std::thread lecture([&] {
            try {
                while (lire) {
                    db::Query q(lecteur.get(), QStringLiteral("SELECT DISTINCT EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS "
                                                              "WHERE TRIGGER_SCHEMA = :b"));
                    q.ParamByName(QStringLiteral("b")).SetAsString(base);
                    q.Open();
                }
            } catch (const db::DbError&) {
                lecteurPerdu = true;
            }
        });

        // A statement of the load still at work on the server.
        std::atomic<bool> perdue{false};
        std::thread charge;
        if (enCours) {
            charge = std::thread([&] {
                try {
                    chargement->Execute(QStringLiteral("DO SLEEP(120)"));
                } catch (const db::DbConnectionLost&) {
                    perdue = true;
                } catch (const db::DbError&) {
                }
            });
            while (entier(*admin, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 AND "
                                                 "INFO LIKE 'DO SLEEP%'").arg(idChargement)) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const auto debut = std::chrono::steady_clock::now();
        EXPECT_EQ(TerminerSessionsEssai(*appelant, essai), 0);
        if (charge.joinable()) charge.join();
        EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(60));
        if (enCours) {
            EXPECT_TRUE(perdue);
        }
        EXPECT_FALSE(listee(*admin, idChargement));
        if (!enCours) {
            EXPECT_THROW(chargement->Execute(QStringLiteral("DO 1")), db::DbConnectionLost);
        }
        lire = false;
        lecture.join();
        EXPECT_FALSE(lecteurPerdu);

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
}

// The lock is the trial base's own: another base's load does not hold it, and the name fits the
// server's limit whatever the base's length, letter case aside.
TEST(VerrouChargement, IsTheTrialBasesOwnAndFitsTheServersLimit) {
    const QString longue = QString(64, QLatin1Char('b'));
    EXPECT_LE(VerrouChargement(longue).size(), 64);
    EXPECT_NE(VerrouChargement(QStringLiteral("t_a_rst")), VerrouChargement(QStringLiteral("t_a_rst2")));
    EXPECT_EQ(VerrouChargement(QStringLiteral("T_A_RST")), VerrouChargement(QStringLiteral("t_a_rst")));
    EXPECT_TRUE(DebutChargement(QStringLiteral("t_a_rst")).startsWith("DO GET_LOCK('" + VerrouChargement(QStringLiteral("t_a_rst")).toLatin1() + "', "));
}

}  // namespace
}  // namespace qor::mirelo
