/*
 * Registration and lookup share one hash, built on first use, so registering works even during
 * static initialisation.
 */
#include "framework/state_queries.h"

#include <QHash>

namespace qor {

namespace {

QHash<QString, StateQuery>& registry() {
    static QHash<QString, StateQuery> queries;
    return queries;
}

}  // namespace

void RegisterStateQuery(const QString& name, StateQuery query) { registry().insert(name, std::move(query)); }

bool HasStateQuery(const QString& name) { return registry().contains(name); }

QVariant AskStateQuery(const QString& name, TdmMain& dm, const SessionContext& session) {
    const auto it = registry().constFind(name);
    // Calling an empty std::function would throw, so one registered that way answers like an
    // unknown name.
    if (it == registry().constEnd() || !*it) return QVariant();
    return (*it)(dm, session);
}

}  // namespace qor
