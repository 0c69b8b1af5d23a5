// The first screen of a 1 000 000-row list: the paged query (one page read) against the whole result
// read into memory, each shown in a grid; time until the grid has laid out and painted its first
// screen, and the memory the process holds more while it shows (resident set). Also: coming back to
// a row half-way down after a re-read. Prints RATIO list-first-screen-1e6 (paged against whole).
// Run through scripts/bench (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <cstdio>

#include "db/testing/test_database.h"
#include "framework/ui/dataset_model.h"
#include "platform/db/paged_query.h"

using namespace qor;

namespace {

const char* kSelect =
    "SELECT ID, LIBELLE, COMPTE, DATE_SAISIE, DEBIT, CREDIT, REFERENCE FROM B_LISTE";

long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// Shows the model in a grid and waits for its first paint.
void showFirstScreen(QTableView& view, DatasetTableModel& model) {
    view.setModel(&model);
    view.resize(1000, 700);
    view.show();
    QCoreApplication::processEvents();
    view.viewport()->repaint();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
    admin->Execute("CREATE TABLE B_LISTE (ID INT PRIMARY KEY, LIBELLE VARCHAR(40), COMPTE VARCHAR(15), "
                   "DATE_SAISIE DATE, DEBIT DECIMAL(15,2), CREDIT DECIMAL(15,2), REFERENCE VARCHAR(30)) ENGINE=InnoDB");
    QElapsedTimer fill;
    fill.start();
    admin->Execute("INSERT INTO B_LISTE SELECT seq, CONCAT('Libellé de la ligne ', seq), CONCAT('4111', seq MOD 97), "
                   "'2018-01-01' + INTERVAL (seq MOD 365) DAY, IF(seq MOD 2, seq / 100, NULL), "
                   "IF(seq MOD 2, NULL, seq / 100), CONCAT('REF', seq) FROM seq_1_to_1000000");
    std::printf("1 000 000 rows filled by the server: %.2f s\n", seconds(fill));

    db::Connection c;
    c.Open(tdb.AppParams());
    const long base = residentKb();
    double paged = 0;
    {
        QElapsedTimer t;
        t.start();
        db::PagedQuery q(&c);
        q.SetSQL(QString::fromLatin1(kSelect), {{QStringLiteral("ID")}});
        DatasetTableModel model;
        model.SetDataset(&q);
        q.Open();
        QTableView view;
        showFirstScreen(view, model);
        paged = seconds(t);
        std::printf("paged      : first screen %.3f s, %lld rows read, memory held +%ld KB\n", paged,
                    static_cast<long long>(q.RowsFetched()), residentKb() - base);

        t.restart();
        q.SetRecNo(q.RecordCount());
        const std::vector<db::Value> far = {db::Value(500000)};
        q.FetchThrough(far);
        std::printf("paged      : rows read up to row 500 000 (a re-read coming back to it) %.3f s\n", seconds(t));
        t.restart();
        q.Open();
        q.FetchThrough(far);
        std::printf("paged      : re-open and read through row 500 000 again %.3f s, memory held +%ld KB\n",
                    seconds(t), residentKb() - base);
    }
    const long between = residentKb();
    {
        QElapsedTimer t;
        t.start();
        db::Query q(&c, QString::fromLatin1(kSelect) + QStringLiteral(" ORDER BY ID"));
        q.Open();
        DatasetTableModel model;
        model.SetDataset(&q);
        QTableView view;
        showFirstScreen(view, model);
        const double whole = seconds(t);
        std::printf("whole read : first screen %.3f s, %d rows read, memory held +%ld KB\n", whole,
                    q.RecordCount(), residentKb() - between);
        // The anchor: the whole result read, as a list did before it was paged.
        std::printf("RATIO list-first-screen-1e6 %.3f %.3f %.2f\n", paged, whole, paged / whole);
    }
    return 0;
}
