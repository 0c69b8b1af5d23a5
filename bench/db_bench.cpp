// Throughput of the dataset layer. Run through scripts/bench (the commit protocol: commit_bench).
//   a 100 000-row, 10-column query fetched into a dataset (time; peak memory from /usr/bin/time);
//   multi-row inserts of 1 000 to 60 000 named parameters through the statement helper: the text
//   parsed and every value bound by name (TIME db-named-params-<n>, which grows linearly with n), and
//   the whole statement with its run (TIME db-named-insert-<n>).
#include <QElapsedTimer>
#include <cstdio>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "platform/db/statement.h"

using namespace qor;

int main() {
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
    admin->Execute("CREATE TABLE B_LIGNES (ID INT PRIMARY KEY, C1 VARCHAR(40), C2 DECIMAL(15,2), C3 DATE, C4 INT, "
                   "C5 VARCHAR(40), C6 DECIMAL(15,2), C7 DATETIME, C8 CHAR(1), C9 VARCHAR(60)) ENGINE=InnoDB");
    // Row 1 gets 1.25 in C2 and -0.33 in C6, the division being rounded to the column's two
    // decimals. C2 adds up to 1.25 x 5 000 050 000 = 6 250 062 500, the total both passes below
    // should print.
    admin->Execute("INSERT INTO B_LIGNES SELECT seq, CONCAT('Libellé ', seq), seq * 1.25, '2018-01-01' + INTERVAL (seq MOD 365) DAY, "
                   "seq MOD 1000, 'Compte 4111', -seq / 3, '2018-06-30 12:00:00', 'G', REPEAT('x', 40) FROM seq_1_to_100000");
    db::Connection c;
    c.Open(tdb.AppParams());
    // The same rows are read twice, first by plain text, then with a bound parameter. Identifiers
    // start at 1, so ID > 0 keeps the whole table and the two times can be compared.
    for (int prepared = 0; prepared < 2; ++prepared) {
        QElapsedTimer timer;
        timer.start();
        db::Query q(&c, prepared ? "SELECT * FROM B_LIGNES WHERE ID > :z" : "SELECT * FROM B_LIGNES");
        if (prepared) q.ParamByName("z").SetAsInteger(0);
        q.Open();
        Currency sum;
        // Fields are counted from 0, so Fields(2) is C2. The timer is still running: the figure
        // includes walking the rows and converting this column as well as the fetch.
        for (q.First(); !q.Eof(); q.Next()) sum += q.Fields(2).AsCurrency();
        std::printf("100 000 x 10 fetched and read (%s): %.3f s (%d rows, total %s)\n",
                    prepared ? "bound parameter" : "plain", static_cast<double>(timer.nsecsElapsed()) / 1e9,
                    q.RecordCount(), qPrintable(sum.toString(2)));
    }
    admin->Execute("CREATE TABLE B_PARAMS (ID INT PRIMARY KEY, C1 VARCHAR(40), C2 DECIMAL(15,2), C4 INT) ENGINE=InnoDB");
    // n counts parameters, not rows. With four per row, 1000 gives 250 rows and 60000 gives 15
    // 000.
    for (const int n : {1000, 4000, 15000, 60000}) {
        // The identifiers restart at 1 for each size; rows left by the previous one would break
        // the primary key.
        admin->Execute("DELETE FROM B_PARAMS");
        const int lignes = n / 4;
        QStringList tuples;
        db::NamedValues valeurs;
        valeurs.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < lignes; ++i) {
            const QString k = QString::number(i);
            // arg replaces each %1 in the text, so row 0 reads (:id0, :libelle0, :montant0,
            // :compte0).
            tuples << QStringLiteral("(:id%1, :libelle%1, :montant%1, :compte%1)").arg(k);
            // The text says :id0 and the value is named ID0; likewise montant and MONTANT. The run
            // therefore depends on names being matched without regard to case.
            valeurs.push_back({QStringLiteral("ID") + k, db::Value(static_cast<long long>(i + 1))});
            valeurs.push_back({QStringLiteral("libelle") + k, db::Value(QStringLiteral("Ligne ") + k)});
            valeurs.push_back({QStringLiteral("MONTANT") + k, db::Value(Currency::fromRaw(i * 12500LL))});
            valeurs.push_back({QStringLiteral("compte") + k, db::Value(static_cast<long long>(i % 1000))});
        }
        const QString sql = QStringLiteral("INSERT INTO B_PARAMS (ID, C1, C2, C4) VALUES ") + tuples.join(QStringLiteral(", "));
        // Started once the text and the values are built, which leaves their preparation out of
        // both figures.
        QElapsedTimer timer;
        timer.start();
        auto q = db::NewStatement(c, sql, valeurs);
        // The timer is not restarted here: db-named-insert includes the time given as
        // db-named-params, and the difference between them is the run itself.
        const qint64 liaison = timer.nsecsElapsed();
        const std::int64_t ecrites = q->ExecSQL();
        const qint64 tout = timer.nsecsElapsed();
        // A short insert would make the time meaningless, so the program stops with status 1
        // before printing this size's TIME lines.
        if (ecrites != lignes) {
            std::fprintf(stderr, "db_bench: %lld rows written of %d\n", static_cast<long long>(ecrites), lignes);
            return 1;
        }
        std::printf("TIME db-named-params-%d %.4f\n", n, static_cast<double>(liaison) / 1e9);
        std::printf("TIME db-named-insert-%d %.4f\n", n, static_cast<double>(tout) / 1e9);
    }
    return 0;
}
