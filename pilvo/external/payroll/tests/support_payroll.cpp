/*
 * Lets the tests work on real dBase III files by running two small Python scripts, one that writes
 * the pair of files and one that reads a flag back. Deposer turns its records into one JSON
 * argument and has the writer script fill a fresh temporary folder, which Farv later reads. Record
 * builds an array without names that the script reads by index, so its order and the script's must
 * change together.
 */
#include "support_payroll.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace payroll_test {

namespace {

// Records: fachct, five amounts, faref, fafou, fanbpie, fadate, facp, faci, farv.
const char* const kEcrire = R"(
import dbf, json, sys
d = json.loads(sys.argv[1]); dossier = sys.argv[2]
e = dbf.Table(dossier + '/pfc.dbf', 'zretsno C(8); zexercice N(4,0)', dbf_type='db3')
e.open(dbf.READ_WRITE); e.append((d['etab'], 2018)); e.close()
t = dbf.Table(dossier + '/pfcgf.dbf', 'fachct C(10); famont1 N(12,2); famont2 N(12,2); famont3 N(12,2); famont4 N(12,2); '
              'famont5 N(12,2); faact1 C(5); faact2 C(5); faact3 C(5); faact4 C(5); faact5 C(5); faref C(30); fafou C(6); '
              'fanbpie C(3); fadate C(6); facp C(1); faci C(1); facl5 C(10); facl4 C(10); ee_famont C(3); er_famont C(3); farv C(1)',
              dbf_type='db3')
t.open(dbf.READ_WRITE)
for r in d['records']:
    t.append((r[0], r[1], r[2], r[3], r[4], r[5], 'PAY', 'PAY', '', '', '', r[6], r[7], r[8], r[9], r[10], r[11], '5151', '4721',
              'EUR', 'EUR', r[12]))
t.close()
)";

const char* const kFarv = R"(
import dbfread, sys
print(''.join((r['FARV'] or '-') for r in dbfread.DBF(sys.argv[1])))
)";

}  // namespace

// A failing script does not stop the test: its standard error goes into the failure message, and
// the caller still gets whatever was printed.
QString Executer(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The Depot owns the temporary folder, which is deleted with it, so keep the pointer for as long
// as the path is used.
std::unique_ptr<Depot> Deposer(const QJsonArray& records, const QString& etab) {
    auto d = std::make_unique<Depot>();
    QJsonObject o{{QStringLiteral("etab"), etab}, {QStringLiteral("records"), records}};
    Executer({QStringLiteral("-c"), QString::fromUtf8(kEcrire),
              QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)), d->dossier.path()});
    return d;
}
QString Farv(const Depot& d) {
    // Blank flags come back as "-", so trimming the newline that print adds cannot drop a record.
    return Executer({QStringLiteral("-c"), QString::fromUtf8(kFarv),
                     QDir(d.dossier.path()).filePath(QStringLiteral("pfcgf.dbf"))})
        .trimmed();
}

// Give exactly five amounts: the script reads them as r[1] to r[5] and the reference as r[6]. With
// four, the reference would land in famont5.
QJsonArray Record(const char* chct, std::initializer_list<double> montants, const char* fou, const char* date,
                  const char* farv) {
    QJsonArray r{QString::fromLatin1(chct)};
    for (double m : montants) r.append(m);
    r.append(QStringLiteral("Paye mars"));
    r.append(QString::fromLatin1(fou));
    r.append(QStringLiteral(" 2"));
    r.append(QString::fromLatin1(date));
    r.append(QStringLiteral("T"));
    r.append(QStringLiteral("P"));
    r.append(QString::fromLatin1(farv));
    return r;
}

QJsonArray Un(const QJsonArray& record) {
    QJsonArray a;
    a.append(record);
    return a;
}

}  // namespace payroll_test
