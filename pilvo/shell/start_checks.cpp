#include "pilvo/shell/start_checks.h"

#include "pilvo/shell/pilvo_program.h"
#include "platform/db/query.h"

namespace qor::pilvo {

bool MyISAMAdmise(const QString& table, const PilvoSettings& settings) {
    const QString t = table.toLower();
    if (!settings.prefixeTablesTravail.isEmpty() && t.startsWith(settings.prefixeTablesTravail.toLower())) return true;
    for (const QString& n : settings.tablesMyISAMAdmises)
        if (t == n.toLower()) return true;
    return false;
}

QStringList TablesMyISAMInterdites(db::Connection& c, const PilvoSettings& settings) {
    // The names are compared here, not in a LIKE pattern, so no character of them is a wildcard.
    db::Query q(&c, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                   "WHERE TABLE_SCHEMA = DATABASE() AND ENGINE = 'MyISAM' ORDER BY TABLE_NAME"));
    q.Open();
    QStringList interdites;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString t = q.Fields(0).AsString();
        if (!MyISAMAdmise(t, settings)) interdites << t;
    }
    return interdites;
}

DateDeTravailForcee DateDeTravailArguments(const QStringList& arguments, const QDate& calculee, int anneeExercice) {
    DateDeTravailForcee r{calculee, QString(), false};
    if (arguments.isEmpty() || !arguments.first().startsWith(QLatin1String("/DATE="))) return r;
    const QString texte = arguments.first().mid(6, 10);
    const QDate d = QDate::fromString(texte, QStringLiteral("dd/MM/yyyy"));
    if (d.isValid() && d.year() == anneeExercice) {
        r.date = d;
        r.journal = QStringLiteral("PILVO : Date de travail forcée au ") + texte;
    } else {
        r.refusee = true;
        r.journal = QStringLiteral("PILVO : Date de travail \"") + texte +
                    QStringLiteral("\" refusée : hors de l'exercice ") + QString::number(anneeExercice);
    }
    return r;
}

}  // namespace qor::pilvo
