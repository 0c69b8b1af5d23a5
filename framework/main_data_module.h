#pragma once
// The main data module: owns the program's single connection and the services every module
// relies on — transactions under the multi-workstation protocol, identifiers and
// per-establishment flags.
#include <QString>
#include <functional>
#include <memory>

#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace qor {

class TdmMain : public TdmModeleModule {
public:
    // Log lines of the protocol: level ('I' information, 'E' error, 'W' warning), text, detail tag.
    using LogFn = std::function<void(char level, const QString& text, const QString& tag)>;
    // A warning shown to the user (the one failure of the protocol the user must hear of).
    using WarnFn = std::function<void(const QString& text)>;

    TdmMain();
    ~TdmMain() override;

    db::Connection& MyConnection() { return *connection_; }
    void SetLog(LogFn log) { log_ = std::move(log); }
    void SetWarning(WarnFn warn) { warn_ = std::move(warn); }
    void Log(char level, const QString& text, const QString& tag) const;
    // Program log prefix ("LEDR : ", "PILVO : "...) and its long form ("LEDRIN : ").
    void SetLogPrefixes(const QString& shortPrefix, const QString& longPrefix);

    // Opens the connection with these parameters and prepares the lock and identifier queries.
    void OpenConnection(const db::ConnectionParams& params);
    void CloseConnection();

    // ---- transactions, identifiers and flags ----
    bool IsServeurDistant() const;
    bool InTransaction() const;
    bool StartTrans(bool journalise = true);
    void CommitTrans();
    // Commits under the protocol; on a concurrent change rolls back and throws `onConflict`.
    template <class E>
    void CommitTransEx(const E& onConflict) {
        commitUnderProtocol([&] { throw onConflict; });
    }
    void Rollback();
    bool PoserVerrou();
    void LibererVerrou();
    void PreparerVerrou();
    void PreparerGenId();
    std::int64_t GetNewId();
    bool PoserFlag(const QString& etablissement, const QString& flag);
    void LibererFlag(const QString& etablissement, const QString& flag);
    bool ExisteFlag(const QString& etablissement, const QString& flag);
    void PurgerIdentifiants();
    void ViderJournal();

    // The named lock's wait, 5 s in service; tests shorten it.
    void SetLockTimeout(int seconds) { lockTimeout_ = seconds; }

private:
    std::unique_ptr<db::Connection> connection_;
    std::unique_ptr<db::Query> qrVerrouON_, qrVerrouOFF_, queryGetId_;
    LogFn log_;
    WarnFn warn_;
    QString prefix_ = QStringLiteral("LEDR : ");
    QString longPrefix_ = QStringLiteral("LEDRIN : ");
    int lockTimeout_ = 5;

    void callProcedure(const char* name);
    void commitUnderProtocol(const std::function<void()>& raiseConflict);
};

// The program's main data module (one per process), null outside a running program.
TdmMain* dmMain();
void SetDmMain(TdmMain* module);

}  // namespace qor
