#include "framework/data_module.h"

#include <QDir>
#include <QFileInfo>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "platform/dbf/dbf_files.h"
#include "platform/dbf/dbf_query.h"
#include "platform/dbf/dbf_table.h"
#include "platform/db/statement.h"
#include "platform/text/formats.h"

namespace qor {

namespace {

db::Connection* g_mainConnection = nullptr;

// The amount mask of the financial year (set by the main module from CONSTANTES); two decimals
// until then.
QString programAmountMask() { return MasqueMontant.isEmpty() ? QStringLiteral("0,.00") : MasqueMontant; }

}  // namespace

TdmModeleModule::TdmModeleModule() = default;

TdmModeleModule::~TdmModeleModule() { DataModuleDestroy(); }

db::Connection* TdmModeleModule::MainConnection() { return g_mainConnection; }
void TdmModeleModule::SetMainConnection(db::Connection* connection) { g_mainConnection = connection; }
bool TdmModeleModule::Connected() { return g_mainConnection && g_mainConnection->Connected(); }

db::Connection& TdmModeleModule::RequiredConnection() {
    if (!Connected()) throw EQorError(QStringLiteral("Base de données non connectée"));
    return *g_mainConnection;
}

std::unique_ptr<db::Query> TdmModeleModule::OpenSQL(const QString& sql) {
    if (!Connected()) return nullptr;
    return db::OpenStatement(*g_mainConnection, sql);
}

std::unique_ptr<db::Query> TdmModeleModule::CreerRequeteParam(const QString& sql, const std::vector<db::Value>& values) {
    if (!Connected()) return nullptr;
    auto q = db::NewStatement(*g_mainConnection, sql);
    q->SetParams(values);
    return q;
}

void TdmModeleModule::ReouvrirSQL(db::Query& query, const QString& sql) {
    query.Close();
    query.SetSQL(sql);
    query.Open();
}

int TdmModeleModule::GetNbDecimales() {
    if (!Connected()) return 2;
    const QString s = GetSQLString(QStringLiteral("SELECT NB_DECIMALES FROM CONSTANTES"));
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool TdmModeleModule::ExisteSQL(const QString& sql) {
    if (!Connected()) return false;
    if (!sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) return false;
    return db::Exists(*g_mainConnection, sql);
}

int TdmModeleModule::ExecSQL(const QString& sql) {
    if (!Connected()) return -1;
    return static_cast<int>(db::Run(*g_mainConnection, sql));
}

int TdmModeleModule::ExecSQLSilencieux(const QString& sql) {
    try {
        return ExecSQL(sql);
    } catch (...) {
        return -1;
    }
}

QString TdmModeleModule::FormatMontant(Currency amount) { return formatMask(amount, programAmountMask()); }

QString TdmModeleModule::FormatMontantTexte(const QString& decimalText) {
    const auto v = readNumber(decimalText);
    return FormatMontant(v.value_or(Currency()));
}

std::unique_ptr<QStringList> TdmModeleModule::SQLVersListe(const QString& sql) {
    auto q = OpenSQL(sql);
    if (!q) return nullptr;
    auto list = std::make_unique<QStringList>();
    if (q->FieldCount() == 1) {
        for (q->First(); !q->Eof(); q->Next()) list->append(q->Fields(0).AsString());
    } else if (!q->IsEmpty()) {
        q->First();
        for (int i = 0; i < q->FieldCount(); ++i)
            list->append(q->Fields(i).FieldName() + QLatin1Char('=') + q->Fields(i).AsString());
    }
    return list;
}

QString TdmModeleModule::GetSQLString(const QString& sql) {
    return Connected() ? db::ScalarString(*g_mainConnection, sql) : QString();
}

Currency TdmModeleModule::GetSQLCurrency(const QString& sql) {
    return Connected() ? db::ScalarCurrency(*g_mainConnection, sql) : Currency();
}

int TdmModeleModule::GetSQLInteger(const QString& sql) {
    return Connected() ? static_cast<int>(db::ScalarInteger(*g_mainConnection, sql)) : 0;
}

void TdmModeleModule::DataModuleCreate() {
    ConnecterDataSets();
    const int n = GetNbDecimales();
    formatMontant_ = n > 0 ? QStringLiteral("0.") + QString(n, QLatin1Char('0')) : QStringLiteral("0");
}

void TdmModeleModule::DataModuleDestroy() {
    // Last to first, as they were created.
    while (!queries_.empty()) queries_.pop_back();
    while (!dbfQueries_.empty()) dbfQueries_.pop_back();
    while (!dbfTables_.empty()) dbfTables_.pop_back();
}

dbf::TQueryDBF& TdmModeleModule::OpenQueryDBF(const QString& sql) {
    auto query = std::make_unique<dbf::TQueryDBF>();
    query->SetTablePath(dossierDbf_);
    query->SetSQL(sql);
    query->Open();
    dbfQueries_.push_back(std::move(query));
    return *dbfQueries_.back();
}

dbf::DbfTable& TdmModeleModule::OpenDBF(const QString& fileName) {
    const QFileInfo file(fileName);
    const QString path = QDir(dossierDbf_).filePath(file.completeBaseName() + QStringLiteral(".DBF"));
    dbfTables_.push_back(dbf::DbfTable::Open(dbf::ResolvePathNoCase(path)));
    return *dbfTables_.back();
}

db::Query& TdmModeleModule::NewQuery(const QString& sql) {
    queries_.push_back(std::make_unique<db::Query>(g_mainConnection, sql));
    return *queries_.back();
}

void TdmModeleModule::FermerDataSets() {
    for (auto& q : queries_)
        if (q->Active()) q->Close();
}

void TdmModeleModule::ConnecterDataSets() {
    for (auto& q : queries_) q->SetConnection(g_mainConnection);
}

TCDataModule::TCDataModule() { DataModuleCreate(); }

}  // namespace qor
