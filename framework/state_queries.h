#pragma once
// The state queries of the running program: named questions about the current establishment and the
// base ("are there entries waiting?") that the menu rules ask. Each subsystem registers the ones it
// answers; the main window asks them through its menu context, so the rules never name a data module.
#include <QString>
#include <QVariant>
#include <functional>

#include "framework/session_context.h"

namespace qor {

class TdmMain;

using StateQuery = std::function<QVariant(TdmMain& dm, const SessionContext& session)>;

// Registers (or replaces) the query answering `name`.
void RegisterStateQuery(const QString& name, StateQuery query);
bool HasStateQuery(const QString& name);
// The answer of the query `name`; an invalid value when none is registered. Its errors go to the caller.
QVariant AskStateQuery(const QString& name, TdmMain& dm, const SessionContext& session);

}  // namespace qor
