#include "platform/db/db_error.h"


namespace qor::db {

namespace {

const QString kOpening = QStringLiteral("#HY000Incorrect integer value: '$*$");
const QString kClosing = QStringLiteral("$*$' for column 'F' at row ");

using Raise = void (*)(unsigned, const std::string&, const std::string&);

template <class E>
[[noreturn]] void raise(unsigned code, const std::string& state, const std::string& message) {
    throw E(code, state, message);
}

[[noreturn]] void raiseRefusal(unsigned code, const std::string& state, const std::string& message) {
    throw DbRuleRefusal(code, state, StripRuleWrapping(QString::fromUtf8(message)).toStdString());
}

// The one table from the server's numbers to the classes callers catch.
struct Mapping {
    unsigned code;
    Raise raise;
};
constexpr Mapping kByNumber[] = {
    {1062, raise<DbDuplicateKey>},   // ER_DUP_ENTRY
    {1586, raise<DbDuplicateKey>},   // ER_DUP_ENTRY_WITH_KEY_NAME
    {1451, raise<DbForeignKey>},     // ER_ROW_IS_REFERENCED_2
    {1452, raise<DbForeignKey>},     // ER_NO_REFERENCED_ROW_2
    {1406, raise<DbValueRefused>},   // ER_DATA_TOO_LONG
    {1048, raise<DbValueRefused>},   // ER_BAD_NULL_ERROR
    {1264, raise<DbValueRefused>},   // ER_WARN_DATA_OUT_OF_RANGE
    {1265, raise<DbValueRefused>},   // WARN_DATA_TRUNCATED
    {1366, raise<DbValueRefused>},   // ER_TRUNCATED_WRONG_VALUE_FOR_FIELD
    {1292, raise<DbValueRefused>},   // ER_TRUNCATED_WRONG_VALUE
    {4025, raise<DbValueRefused>},   // ER_CONSTRAINT_FAILED
    {1205, raise<DbLockTimeout>},    // ER_LOCK_WAIT_TIMEOUT
    {1213, raise<DbDeadlock>},       // ER_LOCK_DEADLOCK
    // The connection is gone, whichever side saw it first: the server (its session killed, or the
    // server stopping) or the client library (the socket closed or broken under it).
    {1927, raise<DbConnectionLost>},  // ER_CONNECTION_KILLED
    {1053, raise<DbConnectionLost>},  // ER_SERVER_SHUTDOWN
    {2006, raise<DbConnectionLost>},  // CR_SERVER_GONE_ERROR
    {2013, raise<DbConnectionLost>},  // CR_SERVER_LOST
    {2055, raise<DbConnectionLost>},  // CR_SERVER_LOST_EXTENDED
    {5013, raise<DbConnectionLost>},  // CR_ERR_NET_READ
    {5014, raise<DbConnectionLost>},  // CR_ERR_NET_WRITE
};
// SQLSTATEs that say the same whatever the number (a SIGNAL always comes as 1644: its state tells
// what it means).
struct StateMapping {
    const char* state;
    Raise raise;
};
constexpr StateMapping kByState[] = {
    {"45000", raiseRefusal},
    {"40001", raise<DbDeadlock>},
};

}  // namespace

void RaiseDbError(unsigned code, const char* sqlState, const char* message) {
    const std::string state = sqlState ? sqlState : "";
    const std::string text = message ? message : "";
    // A rule's message in its wrapping is a refusal of the rule, whatever the number it came with.
    if (QString::fromUtf8(text).contains(kOpening)) raiseRefusal(code, state, text);
    for (const Mapping& m : kByNumber)
        if (m.code == code) m.raise(code, state, text);
    for (const StateMapping& m : kByState)
        if (state == m.state) m.raise(code, state, text);
    throw DbError(code, state, text);
}

QString StripRuleWrapping(const QString& text) {
    const auto start = text.indexOf(kOpening);
    if (start < 0) return text;
    QString result = text;
    result.remove(start, kOpening.size());
    const auto end = result.indexOf(kClosing);
    if (end >= 0) {
        auto digitsEnd = end + kClosing.size();
        while (digitsEnd < result.size() && result.at(digitsEnd) >= QLatin1Char('0') &&
               result.at(digitsEnd) <= QLatin1Char('9'))
            ++digitsEnd;
        result.remove(end, digitsEnd - end);
    }
    return result;
}

}  // namespace qor::db
