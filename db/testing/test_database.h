#pragma once
// Test access to the private server that scripts/test starts: each test binary gets its own fresh
// year database, built from db/, and an application account on 127.0.0.1 (so that the
// multi-workstation protocol runs as on a real network install).
#include <memory>

#include "db/year_database.h"
#include "platform/db/connection.h"

namespace qor::testing {

class TestDatabase {
public:
    // The process's database, created on first use (and dropped at exit). Fails the test with a
    // clear message when the test server's environment is missing.
    static TestDatabase& Instance();

    const QString& Name() const { return name_; }
    db::ConnectionParams AppParams() const;    // application account, TCP 127.0.0.1
    db::ConnectionParams AdminParams() const;  // administrator, on the server's socket
    std::unique_ptr<db::Connection> ConnectApp() const;
    std::unique_ptr<db::Connection> ConnectAdmin() const;
    // The administrator with the process's database as the current one: a test's own tables and
    // triggers are made through it, the application account may not create or alter tables.
    std::unique_ptr<db::Connection> ConnectAdminOnBase() const;

    // A second, separate database (for start-up checks on broken bases); dropped at exit.
    QString CreateExtraDatabase(const QString& suffix, const schema::CreateOptions& options = {});

    ~TestDatabase();

private:
    TestDatabase();
    QString name_;
    QStringList extra_;
};

}  // namespace qor::testing
