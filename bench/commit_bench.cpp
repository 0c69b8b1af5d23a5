// Throughput of the multi-workstation commit protocol. Run through scripts/bench.
//   commits/s of a one-row transaction through TdmMain (StartTrans, UPDATE, CommitTrans), 1 and 8
//   connections, each on its own row (no refusal), against the bare anchor: the same transaction
//   with no protocol (START TRANSACTION, UPDATE, COMMIT on a plain connection). Prints
//   RATIO commit-protocol-1 and commit-protocol-8 (seconds per 1 000 commits, best of three runs taken
//   in turn with the anchor's, protocol against bare;
//   the goal: at most 3 for one connection) and RATIO commit-protocol-8-vs-1 (seconds per 1 000
//   commits with 8 connections against one: the goal at most 0.5, twice the throughput);
//   read-modify-write increments of one shared row by 8 connections, retried on refusal: commits/s,
//   refusals, and whether the final value equals the accepted commits;
//   the disk writes (InnoDB fsyncs) per commit: one per commit alone (the purge, every few starts,
//   rides the transaction it starts), fewer with 8 connections whose COMMITs share their writes;
//   the journal rows left once those runs are over (the journal stays bounded);
//   the cost of one journalled start (its purge included) with 200 other connections open, each in
//   a journalled transaction, against the same start with no other connection.
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"

using namespace qor;

namespace {

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// The anchor: the same one-row transactions with no protocol at all.
double bareCommitsPerSecond(int connections, int perConnection) {
    std::vector<std::thread> threads;
    QElapsedTimer timer;
    timer.start();
    for (int t = 0; t < connections; ++t)
        threads.emplace_back([t, perConnection] {
            db::Connection c;
            c.Open(qor::testing::TestDatabase::Instance().AppParams());
            db::Query upd(&c, "UPDATE B_ESSAI SET VAL = VAL + 1 WHERE ID = :id");
            upd.ParamByName("id").SetAsInteger(t + 1);
            for (int i = 0; i < perConnection; ++i) {
                c.StartTransaction();
                upd.ExecSQL();
                c.Commit();
            }
        });
    for (auto& th : threads) th.join();
    return connections * perConnection / seconds(timer);
}

double commitsPerSecond(int connections, int perConnection) {
    std::vector<std::thread> threads;
    QElapsedTimer timer;
    timer.start();
    for (int t = 0; t < connections; ++t)
        threads.emplace_back([t, perConnection] {
            TdmMain dm;
            dm.OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
            db::Query upd(&dm.MyConnection(), "UPDATE B_ESSAI SET VAL = VAL + 1 WHERE ID = :id");
            upd.ParamByName("id").SetAsInteger(t + 1);
            for (int i = 0; i < perConnection; ++i) {
                dm.StartTrans(true);
                upd.ExecSQL();
                dm.CommitTrans();
            }
        });
    for (auto& th : threads) th.join();
    return connections * perConnection / seconds(timer);
}

void sharedIncrements(int connections, int perConnection) {
    std::atomic<int> accepted{0}, refused{0};
    std::vector<std::thread> threads;
    QElapsedTimer timer;
    timer.start();
    for (int t = 0; t < connections; ++t)
        threads.emplace_back([&, perConnection] {
            TdmMain dm;
            dm.OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
            for (int done = 0; done < perConnection;) {
                try {
                    dm.StartTrans(true);
                    db::Query lire(&dm.MyConnection(), "SELECT VAL FROM B_ESSAI WHERE ID = 0");
                    lire.Open();
                    const int v = lire.Fields(0).AsInteger();
                    db::Query ecrire(&dm.MyConnection(), "UPDATE B_ESSAI SET VAL = :v WHERE ID = 0");
                    ecrire.ParamByName("v").SetAsInteger(v + 1);
                    ecrire.ExecSQL();
                    dm.CommitTrans();
                    ++accepted;
                    ++done;
                } catch (const std::exception&) {
                    dm.Rollback();
                    ++refused;
                }
            }
        });
    for (auto& th : threads) th.join();
    const double s = seconds(timer);
    db::Connection c;
    c.Open(qor::testing::TestDatabase::Instance().AppParams());
    db::Query q(&c, "SELECT VAL FROM B_ESSAI WHERE ID = 0");
    q.Open();
    const int final = q.Fields(0).AsInteger();
    std::printf("shared row, %d connections x %d increments: %.0f accepted commits/s, %d refused, final %d for %d "
                "accepted (%d lost)\n",
                connections, perConnection, accepted / s, refused.load(), final, accepted.load(),
                accepted.load() - final);
}

double millisecondsPerStart(TdmMain& dm, int starts) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < starts; ++i) {
        dm.StartTrans(true);
        dm.Rollback();
    }
    return seconds(timer) * 1000.0 / starts;
}

}  // namespace

int main() {
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
    admin->Execute("CREATE TABLE B_ESSAI (ID INT PRIMARY KEY, VAL INT) ENGINE=InnoDB");
    schema::JournalTable(*admin, "B_ESSAI", {"ID"});
    admin->Execute("INSERT INTO B_ESSAI SELECT seq, 0 FROM seq_0_to_8");
    bareCommitsPerSecond(1, 200);  // warm-up
    commitsPerSecond(1, 200);
    // The writes to disk each commit waits for (the server waits for them: on a slow disk, the time).
    auto fsyncs = [&admin] {
        db::Query q(admin.get(), "SHOW GLOBAL STATUS LIKE 'Innodb_data_fsyncs'");
        q.Open();
        return q.Fields(1).AsLargeInt();
    };
    // Each figure is the best of three runs, the protocol's and the anchor's taken in turn, so that a
    // machine busy with other work weighs on both alike.
    double bare1 = 0, bare8 = 0, proto1 = 0, proto8 = 0;
    double fsyncsBare = 0, fsyncsProto = 0, fsyncsProto8 = 0;
    for (int run = 0; run < 3; ++run) {
        auto f0 = fsyncs();
        bare1 = std::max(bare1, bareCommitsPerSecond(1, 2000));
        fsyncsBare = static_cast<double>(fsyncs() - f0) / 2000;
        f0 = fsyncs();
        proto1 = std::max(proto1, commitsPerSecond(1, 2000));
        fsyncsProto = static_cast<double>(fsyncs() - f0) / 2000;
        bare8 = std::max(bare8, bareCommitsPerSecond(8, 500));
        f0 = fsyncs();
        proto8 = std::max(proto8, commitsPerSecond(8, 500));
        // Below one when the COMMITs of several connections share their writes (group commit).
        fsyncsProto8 = static_cast<double>(fsyncs() - f0) / 4000;
    }
    {
        // Where one connection's time goes: the start, the change, the commit.
        TdmMain dm;
        dm.OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        db::Query upd(&dm.MyConnection(), "UPDATE B_ESSAI SET VAL = VAL + 1 WHERE ID = 1");
        double debut = 0, ecriture = 0, validation = 0;
        for (int i = 0; i < 500; ++i) {
            QElapsedTimer t;
            t.start();
            dm.StartTrans(true);
            debut += seconds(t);
            t.restart();
            upd.ExecSQL();
            ecriture += seconds(t);
            t.restart();
            dm.CommitTrans();
            validation += seconds(t);
        }
        std::printf("one connection, ms per commit: start %.3f, change %.3f, commit %.3f\n", debut * 2, ecriture * 2,
                    validation * 2);
    }
    std::printf("InnoDB fsyncs per commit, 1 connection: %.2f (bare %.2f); 8 connections: %.2f\n", fsyncsProto,
                fsyncsBare, fsyncsProto8);
    std::printf("commits/s, 1 connection : %.0f (bare %.0f)\n", proto1, bare1);
    std::printf("commits/s, 8 connections: %.0f (bare %.0f)\n", proto8, bare8);
    std::printf("RATIO commit-protocol-1 %.3f %.3f %.2f\n", 1000 / proto1, 1000 / bare1, bare1 / proto1);
    std::printf("RATIO commit-protocol-8 %.3f %.3f %.2f\n", 1000 / proto8, 1000 / bare8, bare8 / proto8);
    std::printf("RATIO commit-protocol-8-vs-1 %.3f %.3f %.2f\n", 1000 / proto8, 1000 / proto1, proto1 / proto8);
    {
        // The purge runs every few starts: what the journal holds once the runs are over (every
        // workstation's commits since its last purge, nothing more).
        db::Query q(admin.get(), "SELECT COUNT(*) FROM W_JOURNAL");
        q.Open();
        std::printf("journal rows left after the protocol's runs: %lld\n", static_cast<long long>(q.Fields(0).AsLargeInt()));
    }
    sharedIncrements(8, 100);

    TdmMain seul;
    seul.OpenConnection(tdb.AppParams());
    millisecondsPerStart(seul, 20);  // warm-up
    const double alone = millisecondsPerStart(seul, 500);
    std::vector<std::unique_ptr<TdmMain>> autres;
    for (int i = 0; i < 200; ++i) {
        autres.push_back(std::make_unique<TdmMain>());
        autres.back()->OpenConnection(tdb.AppParams());
        autres.back()->StartTrans(true);
    }
    const double crowded = millisecondsPerStart(seul, 500);
    std::printf("journalled start + rollback: %.3f ms alone, %.3f ms with 200 connections in a transaction\n", alone,
                crowded);
    for (auto& a : autres) a->Rollback();
    return 0;
}
