// Throughput of the dataset layer. Run through scripts/bench (the commit protocol: commit_bench).
//   a 100 000-row, 10-column query fetched into a dataset (time; peak memory from /usr/bin/time).
#include <QElapsedTimer>
#include <cstdio>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"

using namespace qor;

int main() {
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
    admin->Execute("CREATE TABLE B_LIGNES (ID INT PRIMARY KEY, C1 VARCHAR(40), C2 DECIMAL(15,2), C3 DATE, C4 INT, "
                   "C5 VARCHAR(40), C6 DECIMAL(15,2), C7 DATETIME, C8 CHAR(1), C9 VARCHAR(60)) ENGINE=InnoDB");
    admin->Execute("INSERT INTO B_LIGNES SELECT seq, CONCAT('Libellé ', seq), seq * 1.25, '2018-01-01' + INTERVAL (seq MOD 365) DAY, "
                   "seq MOD 1000, 'Compte 4111', -seq / 3, '2018-06-30 12:00:00', 'G', REPEAT('x', 40) FROM seq_1_to_100000");
    db::Connection c;
    c.Open(tdb.AppParams());
    for (int prepared = 0; prepared < 2; ++prepared) {
        QElapsedTimer timer;
        timer.start();
        db::Query q(&c, prepared ? "SELECT * FROM B_LIGNES WHERE ID > :z" : "SELECT * FROM B_LIGNES");
        if (prepared) q.ParamByName("z").SetAsInteger(0);
        q.Open();
        Currency sum;
        for (q.First(); !q.Eof(); q.Next()) sum += q.Fields(2).AsCurrency();
        std::printf("100 000 x 10 fetched and read (%s): %.3f s (%d rows, total %s)\n",
                    prepared ? "bound parameter" : "plain", static_cast<double>(timer.nsecsElapsed()) / 1e9,
                    q.RecordCount(), qPrintable(sum.toString(2)));
    }
    return 0;
}
