#pragma once
// Workstations of the administration program on the private test server: each its own main data
// module, connection and administration module.
#include <QFile>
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

inline QString lockName() { return QStringLiteral("qor_journal_") + qor::testing::TestDatabase::Instance().Name(); }

struct Poste {
    SessionContext session;
    std::unique_ptr<TdmMain> dm;
    std::unique_ptr<TdmAdministration> admin;
    std::vector<LogLine> log;

    explicit Poste(db::ConnectionParams p = qor::testing::TestDatabase::Instance().AppParams()) {
        setCurrentProgram(Program());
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
