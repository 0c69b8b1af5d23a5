#pragma once
// Pilvo's start checks: the tables the server keeps in MyISAM that are not allowed to be, and the
// working date a "/DATE=" first argument may force.
#include <QDate>
#include <QString>
#include <QStringList>

namespace qor::db {
class Connection;
}

namespace qor::pilvo {

struct PilvoSettings;

// The MyISAM tables of the connection's base other than the allowed work tables: a name allowed is
// one of the exact names, or begins with the work-table prefix taken literally ("_" is no wildcard);
// letter case is ignored. Empty when the base is right.
QStringList TablesMyISAMInterdites(db::Connection& c, const PilvoSettings& settings);
bool MyISAMAdmise(const QString& table, const PilvoSettings& settings);

struct DateDeTravailForcee {
    QDate date;       // the working date to use
    QString journal;  // the log line telling what was done with the argument (empty: no argument)
    bool refusee = false;
};

// The working date from the command line: a first argument "/DATE=dd/mm/yyyy" replaces `calculee`
// when it is a date of the exercise `anneeExercice`; another date, or text that is no date, is refused
// and `calculee` stays. Both cases are logged.
DateDeTravailForcee DateDeTravailArguments(const QStringList& arguments, const QDate& calculee, int anneeExercice);

}  // namespace qor::pilvo
