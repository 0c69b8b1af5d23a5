#pragma once
// The maintenance account "KlvInst" that Mirelo's tests run the client tools as: created (or given a
// new password) with every right, as an installation makes it. Test binaries that share it take it in
// turn (the ctest resource lock "mirelo_klvinst").
#include <QRandomGenerator>
#include <QString>

#include "platform/db/connection.h"

namespace qor::mirelo::testing {

// A password of this test binary, drawn once; `prefix` tells the binaries' passwords apart.
inline QString SecretDuBinaire(const char* prefix) {
    static const QString s = [prefix] {
        QString r;
        for (int i = 0; i < 20; ++i) r += QLatin1Char("abcdefghjkmnpqrstuvwxyz23456789"[QRandomGenerator::global()->bounded(31)]);
        return QString::fromLatin1(prefix) + r;
    }();
    return s;
}

inline void CreerCompteInstallation(db::Connection& admin, const QString& motDePasse) {
    admin.Execute(QStringLiteral("CREATE USER IF NOT EXISTS 'KlvInst'@'127.0.0.1' IDENTIFIED BY '%1'").arg(motDePasse));
    admin.Execute(QStringLiteral("ALTER USER 'KlvInst'@'127.0.0.1' IDENTIFIED BY '%1'").arg(motDePasse));
    admin.Execute(QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO 'KlvInst'@'127.0.0.1' WITH GRANT OPTION"));
}

}  // namespace qor::mirelo::testing
