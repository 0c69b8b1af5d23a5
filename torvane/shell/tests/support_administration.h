#pragma once
// Workstations of the administration program on the private test server: each its own main data
// module, connection and administration module.
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/password.h"
#include "framework/session_context.h"
#include "platform/config/ini_file.h"
#include "platform/db/query.h"
#include "torvane/shell/administration.h"
#include "torvane/shell/torvane_program.h"

namespace qor::torvane::testing {

struct LogLine {
    char level;
    QString text, tag;
};

// This test binary's maintenance account on the shared test server, made as the installation makes
// "KlvInst" (every right, from 127.0.0.1 only), its password in an owner-only secret file: every
// administration module of the binary then counts the base's sessions through it. Made once.
// A test's own session. Once closed it is waited for until the server has ended it: under load a
// closed session is still listed for a moment, and the next count of who works on the base would
// meet it.
struct FinDeSession {
    void operator()(db::Connection* c) const {
        const unsigned long id = c->Connected() ? c->ConnectionId() : 0;
        delete c;
        if (id == 0) return;
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        for (int i = 0; i < 200; ++i) {
            db::Query q(admin.get(), QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id));
            q.Open();
            if (q.Fields(0).AsInteger() == 0) return;
            QThread::msleep(25);
        }
    }
};
using SessionEssai = std::unique_ptr<db::Connection, FinDeSession>;

struct MaintenanceDeTest {
    QString compte, secret, chemin;
    // A session of this account on `base` (the test base by default), as Mirelo's on a base it saves.
    SessionEssai SessionSur(const QString& base = {}) const {
        db::ConnectionParams p = qor::testing::TestDatabase::Instance().AppParams();
        p.user = compte;
        p.password = secret;
        if (!base.isEmpty()) p.database = base;
        SessionEssai c(new db::Connection);
        c->Open(p);
        return c;
    }
};
inline const MaintenanceDeTest& InstallerMaintenanceDeTest() {
    static const MaintenanceDeTest m = [] {
        static QTemporaryDir dossier;
        auto& tdb = qor::testing::TestDatabase::Instance();
        MaintenanceDeTest r;
        r.compte = "KlvTest_" + tdb.Name().right(40);
        r.secret = "test-maint-" + QString::number(QCoreApplication::applicationPid()) + "-Xk4";
        auto admin = tdb.ConnectAdmin();
        admin->Execute("CREATE OR REPLACE USER '" + r.compte + "'@'127.0.0.1' IDENTIFIED BY '" + r.secret + "'");
        admin->Execute("GRANT ALL PRIVILEGES ON *.* TO '" + r.compte + "'@'127.0.0.1' WITH GRANT OPTION");
        r.chemin = dossier.filePath("maintenance.secret");
        config::IniFile::OpenSecret(r.chemin).WriteString("MAINTENANCE", "MOT_DE_PASSE", r.secret);
        SetMaintenanceParDefaut(r.compte, r.chemin);
        return r;
    }();
    return m;
}

// Waits (a few seconds at most) until no session works on `base`: the server ends a closed
// connection's thread on its own time, and under load a session just closed, of whatever account,
// is still listed for a moment.
inline void AttendreSessionsFinies(const QString& base) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    for (int i = 0; i < 100; ++i) {
        db::Query q(admin.get(), "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = :b AND ID <> CONNECTION_ID()");
        q.ParamByName("b").SetAsString(base);
        q.Open();
        if (q.Fields(0).AsInteger() == 0) return;
        QThread::msleep(50);
    }
}

inline QString lockName() { return QStringLiteral("qor_journal_") + qor::testing::TestDatabase::Instance().Name(); }

struct Poste {
    SessionContext session;
    std::unique_ptr<TdmMain> dm;
    std::unique_ptr<TdmAdministration> admin;
    std::vector<LogLine> log;

    explicit Poste(db::ConnectionParams p = qor::testing::TestDatabase::Instance().AppParams()) {
        setCurrentProgram(Program());
        InstallerMaintenanceDeTest();
        dm = std::make_unique<TdmMain>();
        dm->SetLog([this](char l, const QString& t, const QString& g) { log.push_back({l, t, g}); });
        dm->SetLockName(lockName());
        dm->OpenConnection(p);
        admin = std::make_unique<TdmAdministration>(*dm, session);
    }
    db::Connection& conn() { return dm->MyConnection(); }
    QString text(const QString& sql) {
        db::Query q(&conn(), sql);
        q.Open();
        return q.IsEmpty() ? QString() : q.Fields(0).AsString();
    }
    bool logged(const QString& needle) const {
        for (const LogLine& l : log)
            if (l.text.contains(needle) || l.tag.contains(needle)) return true;
        return false;
    }
};

// The administrator (row 0) with the hash of `password`, written as an administrator of the server
// (tables named with their base: the connection never counts as one working on the base).
inline void setAdministrator(const QString& password, const QString& database = {}) {
    const QString table =
        "`" + (database.isEmpty() ? qor::testing::TestDatabase::Instance().Name() : database) + "`.UTILISATEURS";
    auto c = qor::testing::TestDatabase::Instance().ConnectAdmin();
    c->Execute("DELETE FROM " + table + " WHERE UTILISATEUR_ID = 0");
    db::Query q(c.get(), "INSERT INTO " + table + " (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES (0, 'TORVANE', :h)");
    q.ParamByName("h").SetAsString(HashPassword(password));
    q.ExecSQL();
}

inline void sql(const QString& s) { qor::testing::TestDatabase::Instance().ConnectApp()->Execute(s); }

inline QString scalar(const QString& s) {
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    db::Query q(c.get(), s);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

}  // namespace qor::torvane::testing
