/*
 * Runs SQL for the framework's objects on the connection that TdmModeleModule::MainConnection()
 * gives. PrepareQuery tests that connection and binds the values; the other query functions go
 * through it, so a missing connection ends in EQorError for them too. The log functions use the
 * main data module and the current program's description instead.
 */
#include "framework/query_helpers.h"

#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"

namespace qor {

std::unique_ptr<db::Query> PrepareQuery(const QString& sql, const NamedValues& values) {
    db::Connection* connection = TdmModeleModule::MainConnection();
    if (connection == nullptr || !connection->Connected())
        throw EQorError(QStringLiteral("Base de données non connectée"));
    auto query = std::make_unique<db::Query>(connection, sql);
    for (const NamedValue& v : values) query->ParamByName(v.name).SetValue(v.value);
    return query;
}

std::unique_ptr<db::Query> OpenQuery(const QString& sql, const NamedValues& values) {
    auto query = PrepareQuery(sql, values);
    query->Open();
    return query;
}

bool QueryHasRow(const QString& sql, const NamedValues& values) {
    return !OpenQuery(sql, values)->IsEmpty();
}

int QueryInteger(const QString& sql, const NamedValues& values, int ifEmpty) {
    auto query = OpenQuery(sql, values);
    // An aggregate such as MAX over no rows still gives one row, holding null, so the null test is
    // needed beside the empty one.
    if (query->IsEmpty() || query->FieldCount() == 0 || query->Fields(0).IsNull()) return ifEmpty;
    return query->Fields(0).AsInteger();
}

std::int64_t ExecQuery(const QString& sql, const NamedValues& values) {
    return PrepareQuery(sql, values)->ExecSQL();
}

void ProgramLog(char level, const QString& text, const QString& detail) {
    try {
        if (TdmMain* dm = dmMain()) dm->Log(level, text, detail);
    } catch (...) {
        // The log never stops the work it reports on.
    }
}

QString LogPrefix() {
    return currentProgram().logPrefix;
}

QString LongLogPrefix() {
    return currentProgram().longLogPrefix;
}

}  // namespace qor
