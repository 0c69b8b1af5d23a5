// Throughput of the multi-workstation commit protocol. Run through scripts/bench.
//   commits/s of a one-row transaction through TdmMain (StartTrans, UPDATE, CommitTrans), 1 and 8
//   connections, each on its own row (no refusal);
//   read-modify-write increments of one shared row by 8 connections, retried on refusal: commits/s,
//   refusals, and whether the final value equals the accepted commits;
//   the cost of one journalled start (its purge included) with 200 other connections open, each in
//   a journalled transaction, against the same start with no other connection.
#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"

using namespace qor;

namespace {

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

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
    std::printf("commits/s, 1 connection : %.0f\n", commitsPerSecond(1, 2000));
    std::printf("commits/s, 8 connections: %.0f\n", commitsPerSecond(8, 500));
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
