// Timing of the file layer on a large transfer file: a 100 000-record, 20-field dBase table written,
// read back, then updated and selected through SQL over dBase files (TIME dbf-1e5-* lines).
//   files_bench [folder]   (a temporary folder by default)
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "platform/dbf/dbf_query.h"
#include "platform/dbf/dbf_table.h"

using namespace qor;
using namespace qor::dbf;

namespace {

constexpr int kRecords = 100000;

// The main function addresses fields by position, so the order is binding: 0 to 5 text, 6 to 11
// integers, 12 to 15 amounts, 16 and 17 dates, 18 logical, 19 float. The widths add up to 383
// bytes, 384 with dBase's deletion flag, or about 38.4 MB for 100 000 records.
std::vector<DbfField> benchFields() {
    return {
        {"CODE", 'C', 10, 0},    {"LIBELLE", 'C', 60, 0},  {"TIERS", 'C', 40, 0},    {"COMPTE", 'C', 15, 0},
        {"SERVICE", 'C', 10, 0}, {"OBSERV", 'C', 80, 0},   {"NUMECRIT", 'N', 11, 0}, {"NUMLIGNE", 'N', 11, 0},
        {"EXERCICE", 'N', 4, 0}, {"NBPIECES", 'N', 11, 0}, {"ETAB", 'N', 11, 0},     {"RANG", 'N', 11, 0},
        {"DEBIT", 'N', 20, 4},   {"CREDIT", 'N', 20, 4},   {"MONTANT", 'N', 20, 4},  {"TVA", 'N', 20, 4},
        {"DATECR", 'D', 8, 0},   {"DATEVAL", 'D', 8, 0},   {"DEJA", 'L', 1, 0},      {"TAUX", 'F', 12, 4}};
}

// Reads the timer without resetting it; the caller restarts it before the next phase.
double secondsOf(QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    // With a folder argument BENCH.DBF remains there after the run, whereas the temporary folder
    // goes with its contents.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    // The queries below write the name in lower case. On a case-sensitive file system they depend
    // on the query layer finding the file all the same.
    const QString path = QDir(folder).filePath("BENCH.DBF");

    QElapsedTimer t;
    t.start();
    {
        // The table lives in its own block, so its destruction also falls within the write time.
        DbfTable table(benchFields());
        const QDate base(2018, 1, 1);
        for (int i = 0; i < kRecords; ++i) {
            const int r = table.AppendRecord();
            table.SetString(r, 0, QStringLiteral("C%1").arg(i % 1000));
            table.SetString(r, 1, QStringLiteral("Fournitures scolaires élèves n° %1").arg(i));
            table.SetString(r, 2, QStringLiteral("Papeterie de l'Été"));
            table.SetString(r, 3, QStringLiteral("6068%1").arg(i % 97));
            table.SetString(r, 4, QStringLiteral("AP"));
            table.SetString(r, 5, QString());
            // Field 8, EXERCICE, is four digits wide and takes a constant, as i + f climbs to 100
            // 010. Field 6, NUMECRIT, receives i + 6 and is thus even for one record in two, which
            // the second update relies on.
            for (int f = 6; f < 12; ++f) table.SetInteger(r, f, f == 8 ? 2018 : i + f);
            for (int f = 12; f < 16; ++f) table.SetCurrency(r, f, Currency::fromRaw(1234567 + i));
            table.SetDate(r, 16, base.addDays(i % 365));
            table.SetDate(r, 17, base.addDays(i % 300));
            // False everywhere, so that the first update has a value to change in each record.
            table.SetBoolean(r, 18, false);
            table.SetFloat(r, 19, 19.6);
        }
        table.Save(path);
    }
    const double write = secondsOf(t);

    t.restart();
    qint64 checksum = 0;
    {
        auto table = DbfTable::Open(path);
        std::string text;
        for (int r = 0; r < table->RecordCount(); ++r) {
            for (int f = 0; f < 6; ++f) {
                table->AsUtf8(r, f, text);
                // Counts UTF-8 bytes, not characters: an é adds two. The checksum uses what is
                // read and gives runs over the same data a figure to compare.
                checksum += static_cast<qint64>(text.size());
            }
            for (int f = 6; f < 12; ++f) checksum += table->AsInteger(r, f);
            for (int f = 12; f < 16; ++f) checksum += table->AsCurrency(r, f).raw() % 7;
            checksum += table->AsDate(r, 16).day() + table->AsDate(r, 17).day();
            checksum += table->AsBoolean(r, 18) ? 1 : 0;
            // The cast drops the decimals: 19.6 adds 19.
            checksum += static_cast<qint64>(table->AsFloat(r, 19));
        }
    }
    const double read = secondsOf(t);

    t.restart();
    {
        TQueryDBF q;
        q.SetTablePath(folder);
        // No where clause, so the 100 000 records are rewritten. The final select looks for this
        // true value and must come after it.
        q.SetSQL("update bench.dbf set deja = :deja");
        q.ParamByName("deja").SetAsBoolean(true);
        q.Actualiser();
    }
    const double update = secondsOf(t);

    t.restart();
    {
        TQueryDBF q;
        q.SetTablePath(folder);
        // NUMECRIT is even in 50 000 records. The statement mixes a computed amount, a bound
        // parameter and an accented literal.
        q.SetSQL(
            "update bench.dbf set montant = montant + :plus, libelle = 'Modifié' where numecrit % 2 = 0");
        q.ParamByName("plus").SetAsCurrency(Currency::fromUnits(1));
        q.Actualiser();
    }
    const double update2 = secondsOf(t);

    t.restart();
    int selected = 0;
    {
        TQueryDBF q;
        q.SetTablePath(folder);
        q.SetSQL("select * from bench.dbf where deja = :deja");
        q.ParamByName("deja").SetAsBoolean(true);
        q.Open();
        // Should be 100 000 after the first update. The number is printed but not checked: the
        // exit status is 0 whatever it is.
        selected = q.RecordCount();
    }
    const double select = secondsOf(t);

    std::printf("dBase table: %d records x %zu fields (%lld bytes)\n", kRecords, benchFields().size(),
                static_cast<long long>(QFileInfo(path).size()));
    std::printf("  write                         %.3f s\n", write);
    std::printf("  read back every value         %.3f s   (checksum %lld)\n", read,
                static_cast<long long>(checksum));
    std::printf("  SQL update of every record    %.3f s\n", update);
    std::printf("  SQL update of half, 2 fields  %.3f s\n", update2);
    std::printf("  SQL select of every record    %.3f s   (%d rows)\n", select, selected);
    std::printf("TIME dbf-1e5-write %.3f\nTIME dbf-1e5-read %.3f\nTIME dbf-1e5-sql-update-all %.3f\n"
                "TIME dbf-1e5-sql-update-half %.3f\nTIME dbf-1e5-sql-select %.3f\n",
                write, read, update, update2, select);
    return 0;
}
