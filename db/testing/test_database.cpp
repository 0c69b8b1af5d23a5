/*
 * Gives a test process its own year base on the test server, named after the program and its pid
 * so that binaries run side by side stay apart. The first Instance() call creates the base through
 * a root connection on the unix socket and grants the application account, which connects over
 * TCP. Extra bases are recorded in extra_ and dropped when the singleton is destroyed at exit.
 */
#include "db/testing/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::testing {

namespace {

// An unset variable gives a null QString, so isEmpty() covers unset and empty alike.
QString env(const char* name) { return QString::fromLocal8Bit(std::getenv(name)); }

QString appPassword() {
    const QString p = env("QOR_TEST_APP_PASSWORD");
    return p.isEmpty() ? QStringLiteral("qor-test-password") : p;
}

// A binary "books-test" with pid 4321 gives "t_books_test_4321"; a longer name keeps its last 40
// characters.
QString processDatabaseName() {
    QString exe = QFileInfo(QString::fromLocal8Bit(program_invocation_short_name)).baseName().toLower();
    exe.replace(QLatin1Char('-'), QLatin1Char('_'));
    QString name = QStringLiteral("t_%1_%2").arg(exe.right(40)).arg(::getpid());
    return name;
}

// Every test binary its own temporary folder, made before any test runs and removed at its exit.
// The programs keep their work folders under the temporary folder ("qor-<user>/Transf/<program>/"
// for the sets being received or written), one per program and user: two binaries of one program
// run side by side would otherwise find each other's files there.
struct DossierTemporairePropre {
    QByteArray chemin;
    DossierTemporairePropre() {
        const QByteArray base = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
        chemin = base + "/qor-test-" + QByteArray::number(::getpid());
        // When the folder cannot be made, TMPDIR stays as it was and the empty path tells the
        // destructor to remove nothing.
        if (::mkdir(chemin.constData(), 0700) == 0 || errno == EEXIST) ::setenv("TMPDIR", chemin.constData(), 1);
        else chemin.clear();
    }
    ~DossierTemporairePropre() {
        if (!chemin.isEmpty()) QDir(QString::fromLocal8Bit(chemin)).removeRecursively();
    }
};
const DossierTemporairePropre dossierTemporaire;

}  // namespace

TestDatabase& TestDatabase::Instance() {
    static TestDatabase instance;
    return instance;
}

TestDatabase::TestDatabase() : name_(processDatabaseName()) {
    // The port is required here too, although the admin connection uses the socket: AppParams
    // needs it later.
    if (env("QOR_TEST_DB_SOCKET").isEmpty() || env("QOR_TEST_DB_PORT").isEmpty())
        throw std::runtime_error(
            "Serveur de test absent : lancez les tests par scripts/test (QOR_TEST_DB_SOCKET et QOR_TEST_DB_PORT)");
    auto admin = ConnectAdmin();
    // Pids come round again and QOR_TEST_KEEP_DB leaves bases behind, so a base of this name is
    // dropped before the new one is made.
    schema::DropYearDatabase(*admin, name_);
    schema::CreateYearDatabase(*admin, name_);
    schema::GrantApplicationAccount(*admin, name_, QStringLiteral("QORUSER2018"), QStringLiteral("127.0.0.1"),
                                    appPassword());
}

TestDatabase::~TestDatabase() {
    // An exception leaving a destructor would end the process, so a failed cleanup is silent.
    try {
        auto admin = ConnectAdmin();
        for (const QString& n : extra_) schema::DropYearDatabase(*admin, n);
        // Any value of QOR_TEST_KEEP_DB, even an empty one, keeps the main base; the extra ones
        // are dropped regardless.
        if (std::getenv("QOR_TEST_KEEP_DB") == nullptr) schema::DropYearDatabase(*admin, name_);
    } catch (...) {
    }
}

// No database is named, since this connection also serves to create the base.
db::ConnectionParams TestDatabase::AdminParams() const {
    db::ConnectionParams p;
    p.unixSocket = env("QOR_TEST_DB_SOCKET");
    p.host = QStringLiteral("localhost");
    p.user = QStringLiteral("root");
    return p;
}

db::ConnectionParams TestDatabase::AppParams() const {
    db::ConnectionParams p;
    // The address matches the host given in the grants.
    p.host = QStringLiteral("127.0.0.1");
    p.port = env("QOR_TEST_DB_PORT").toUInt();
    p.user = QStringLiteral("QORUSER2018");
    p.password = appPassword();
    p.database = name_;
    return p;
}

std::unique_ptr<db::Connection> TestDatabase::ConnectApp() const {
    auto c = std::make_unique<db::Connection>();
    c->Open(AppParams());
    return c;
}

std::unique_ptr<db::Connection> TestDatabase::ConnectAdmin() const {
    auto c = std::make_unique<db::Connection>();
    c->Open(AdminParams());
    return c;
}

std::unique_ptr<db::Connection> TestDatabase::ConnectAdminOnBase() const {
    db::ConnectionParams p = AdminParams();
    p.database = name_;
    auto c = std::make_unique<db::Connection>();
    c->Open(p);
    return c;
}

QString TestDatabase::CreateExtraDatabase(const QString& suffix, const schema::CreateOptions& options) {
    const QString n = name_.left(40) + QLatin1Char('_') + suffix;
    auto admin = ConnectAdmin();
    schema::DropYearDatabase(*admin, n);
    schema::CreateYearDatabase(*admin, n, options);
    schema::GrantApplicationAccount(*admin, n, QStringLiteral("QORUSER2018"), QStringLiteral("127.0.0.1"),
                                    appPassword());
    extra_ << n;
    return n;
}

}  // namespace qor::testing
