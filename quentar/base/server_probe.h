#pragma once
// Which database server answers on a port: the version it announces in its greeting, read without
// logging in (no account, no password needed). MariaDB announces "5.5.5-10.11.6-MariaDB"; the
// compatibility prefix is dropped.
#include <QString>

namespace qor::quentar {

// Empty when nothing answers within `delaiMs` or the greeting is not a server's.
QString VersionServeur(const QString& hote, int port, int delaiMs = 2000);

}  // namespace qor::quentar
