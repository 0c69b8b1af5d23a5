// Creates a year's database (and its application account) on a server, for scripts/run and the
// database tool. Passwords are read from files, never from the command line. With --check, the books
// of the base (created first when it is missing) are checked: each broken invariant is printed by
// name and the tool exits with 3.
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "db/books_check.h"
#include "db/year_database.h"

namespace {

// Trimming drops the line ending a text file usually finishes with, which would otherwise become
// part of the password. Spaces at either end of the password are lost too, and an empty file gives
// an empty password; only a file that can't be opened throws.
QString readSecret(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Lecture impossible de " + path.toStdString());
    return QString::fromUtf8(f.readAll()).trimmed();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    qor::db::ConnectionParams admin;
    admin.user = QStringLiteral("root");
    QString database, appUser, appHost = QStringLiteral("127.0.0.1"), appPasswordFile;
    bool demo = false, ifMissing = false, check = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // Takes the value of the current option and moves the loop's own index past it, so the
        // value isn't read as an option in its turn. With "--port 3307 --demo", i goes from 1 to 2
        // here, then the loop's ++i brings it to 3, on "--demo".
        auto next = [&]() -> QString {
            if (i + 1 >= args.size()) throw std::invalid_argument(("argument manquant après " + a).toStdString());
            return args[++i];
        };
        try {
            if (a == QLatin1String("--socket")) admin.unixSocket = next();
            else if (a == QLatin1String("--host")) admin.host = next();
            else if (a == QLatin1String("--port")) admin.port = next().toUInt();
            else if (a == QLatin1String("--admin-user")) admin.user = next();
            else if (a == QLatin1String("--admin-password-file")) admin.password = readSecret(next());
            else if (a == QLatin1String("--database")) database = next();
            else if (a == QLatin1String("--app-user")) appUser = next();
            else if (a == QLatin1String("--app-host")) appHost = next();
            else if (a == QLatin1String("--app-password-file")) appPasswordFile = next();
            else if (a == QLatin1String("--demo")) demo = true;
            else if (a == QLatin1String("--if-missing")) ifMissing = true;
            else if (a == QLatin1String("--check")) check = true;
            else throw std::invalid_argument("option inconnue " + a.toStdString());
        } catch (const std::exception& e) {
            // Status 2 is for a bad command line, before any connection is opened. An unreadable
            // administrator password file ends here as well, since it is read while the options
            // are parsed.
            std::fprintf(stderr, "qor-dbcreate : %s\n", e.what());
            return 2;
        }
    }
    if (database.isEmpty()) {
        std::fprintf(stderr, "qor-dbcreate : --database est obligatoire\n");
        return 2;
    }
    try {
        qor::db::Connection conn;
        conn.Open(admin);
        // An existing base is kept as it stands, so --demo loads nothing into it. With neither
        // --if-missing nor --check the creation is attempted anyway, and the server's refusal of a
        // duplicate name ends in status 1.
        if ((ifMissing || check) && qor::schema::YearDatabaseExists(conn, database)) {
            std::printf("La base %s existe déjà.\n", qPrintable(database));
        } else {
            // The braces set only the demo flag; data keeps its default of true, so the reference
            // rows are loaded in both cases.
            qor::schema::CreateYearDatabase(conn, database, {demo});
            std::printf("Base %s créée%s.\n", qPrintable(database), demo ? " avec les données de démonstration" : "");
        }
        // Runs for an existing base too, resetting the account's password and rights. The password
        // file is read only now: if that fails, the status is 1 and a base just created stays.
        if (!appUser.isEmpty())
            qor::schema::GrantApplicationAccount(conn, database, appUser, appHost, readSecret(appPasswordFile));
        if (check) {
            // The name is pasted into the USE below, and an existing base hasn't passed through
            // the check CreateYearDatabase makes.
            if (!qor::schema::IsPlainIdentifier(database))
                throw std::invalid_argument("nom de base incorrect " + database.toStdString());
            // CheckBooks receives only the connection, and for an existing base nothing above has
            // selected a current database.
            conn.Execute(QStringLiteral("USE `%1`").arg(database));
            const std::vector<qor::db::BrokenInvariant> broken = qor::db::CheckBooks(conn);
            for (const qor::db::BrokenInvariant& b : broken)
                std::printf("%s : %s\n", qPrintable(b.name), qPrintable(b.details));
            if (!broken.empty()) {
                std::fprintf(stderr, "qor-dbcreate : les comptes de la base %s ne s'accordent pas (%zu anomalies)\n",
                             qPrintable(database), broken.size());
                return 3;
            }
            std::printf("Les comptes de la base %s s'accordent.\n", qPrintable(database));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qor-dbcreate : %s\n", e.what());
        return 1;
    }
    return 0;
}
