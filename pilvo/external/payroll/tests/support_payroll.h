#pragma once
// The pay files of the payroll application as other tools write and read them: pfc.dbf and pfcgf.dbf
// written by python3-dbf, the received flag read back by dbfread.
#include <QJsonArray>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>

namespace payroll_test {

QString Executer(const QStringList& args);
struct Depot {
    QTemporaryDir dossier;
};
// Records made by Record(): fachct, five amounts, reference "Paye mars", supplier code, 2 documents,
// date, "T", "P", farv.
std::unique_ptr<Depot> Deposer(const QJsonArray& records, const QString& etab = QStringLiteral("0750086R"));
// The farv of every record, "-" for a blank one.
QString Farv(const Depot& d);
QJsonArray Record(const char* chct, std::initializer_list<double> montants, const char* fou, const char* date,
                  const char* farv = "");
// A file of one record (a braced single array would be taken for the file itself).
QJsonArray Un(const QJsonArray& record);

}  // namespace payroll_test
