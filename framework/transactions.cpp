// Every write of the programs goes through one explicit transaction on the main connection.
// Several workstations share the base: a named lock serialises commits, a server-side journal
// tells whether another user changed the same rows meanwhile, and W_FLAGS keeps two users from
// running the same long operation for one establishment. A server named "localhost" is a single
// workstation: it commits directly.
#include "framework/main_data_module.h"

#include <map>

#include "framework/commit_hook.h"
#include "framework/server_refusals.h"

namespace qor {

namespace {
TdmMain* g_dmMain = nullptr;

// The action each module's commits run first (AvantValidation); a program has one main module,
// tests several.
std::map<const TdmMain*, std::function<void()>>& actionsAvantValidation() {
    static std::map<const TdmMain*, std::function<void()>> actions;
    return actions;
}

// What each module does once one of its commits went through (DefinirApresValidation).
std::map<const TdmMain*, std::function<void()>>& actionsApresValidation() {
    static std::map<const TdmMain*, std::function<void()>> actions;
    return actions;
}

void executerApresValidation(TdmMain& dm) {
    auto& actions = actionsApresValidation();
    const auto it = actions.find(&dm);
    if (it == actions.end() || !it->second) return;
    const std::function<void()> action = it->second;
    try {
        action();
    } catch (const std::exception& e) {
        // The save is in the base: what follows it may fail without making it fail.
        dm.Log('W', currentProgram().longLogPrefix + QString::fromUtf8(e.what()), QStringLiteral("TdmMain.ApresValidation"));
    }
}
}  // namespace

void DefinirApresValidation(TdmMain& dm, std::function<void()> action) {
    if (action)
        actionsApresValidation()[&dm] = std::move(action);
    else
        actionsApresValidation().erase(&dm);
}

AvantValidation::AvantValidation(TdmMain& dm, std::function<void()> action) : dm_(dm) {
    auto& actions = actionsAvantValidation();
    auto it = actions.find(&dm);
    if (it != actions.end()) precedente_ = std::move(it->second);
    actions[&dm] = std::move(action);
}

AvantValidation::~AvantValidation() {
    auto& actions = actionsAvantValidation();
    if (precedente_)
        actions[&dm_] = std::move(precedente_);
    else
        actions.erase(&dm_);
}

void AvantValidation::Executer(const TdmMain& dm) {
    auto& actions = actionsAvantValidation();
    const auto it = actions.find(&dm);
    if (it == actions.end() || !it->second) return;
    const std::function<void()> action = it->second;  // a copy: the action may end its own scope
    action();
}

TdmMain* dmMain() { return g_dmMain; }
void SetDmMain(TdmMain* module) { g_dmMain = module; }

TdmMain::TdmMain()
    : connection_(std::make_unique<db::Connection>()),
      serverLog_(std::make_unique<TServerLog>(currentProgram().logFileName)),
      catalogue_(std::make_unique<MessageCatalogue>(*serverLog_)) {
    SetMainConnection(connection_.get());
    prefix_ = currentProgram().logPrefix;
}

TdmMain::~TdmMain() {
    if (MainConnection() == connection_.get()) SetMainConnection(nullptr);
    if (g_dmMain == this) g_dmMain = nullptr;
}

void TdmMain::Log(char level, const QString& text, const QString& tag) const {
    if (log_) log_(level, text, tag);
    if (!serverLog_ || !serverLog_->Active()) return;
    switch (level) {
        case 'E': serverLog_->AddMsgError(text, tag); break;
        case 'W': serverLog_->AddMsgWarning(text, tag); break;
        case 'S': serverLog_->AddMsgSystem(text, tag); break;
        case 'U': serverLog_->AddMsgUser(text, tag); break;
        default: serverLog_->AddMsgInfo(text, tag); break;
    }
}

void TdmMain::SetLogPrefixes(const QString& shortPrefix, const QString& longPrefix) {
    prefix_ = shortPrefix;
    longPrefix_ = longPrefix;
}

void TdmMain::OpenConnection(const db::ConnectionParams& params) {
    connection_->Open(params);
    // A statement waiting for a row another user holds also holds the change journal, and with it
    // every other workstation's writes: such a wait ends after a few seconds with the lock time-out
    // error, which the programs turn into "re-essayer".
    connection_->Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(kRowLockWait));
    PreparerVerrou();
    PreparerGenId();
}

void TdmMain::CloseConnection() {
    qrValider_.reset();
    qrVerrouON_.reset();
    qrVerrouOFF_.reset();
    queryGetId_.reset();
    connection_->Close();
}

bool TdmMain::IsServeurDistant() const { return connection_->Server().toLower() != QLatin1String("localhost"); }

bool TdmMain::InTransaction() const { return connection_->InTransaction(); }

void TdmMain::callProcedure(const char* name) {
    db::StoredProc sp(connection_.get());
    sp.SetProcName(QString::fromLatin1(name));
    sp.ExecProc();
}

bool TdmMain::StartTrans(bool journalise) {
    if (InTransaction()) {
        Log('W', longPrefix_ + QStringLiteral("Transaction déjà ouverte."), QStringLiteral(" TdmMain.StartTrans"));
        Rollback();
    }
    // The registration (or the reset) and START TRANSACTION in one call to the server.
    connection_->Execute(journalise && IsServeurDistant() ? QStringLiteral("CALL ouvre_transaction(TRUE)")
                                                          : QStringLiteral("CALL ouvre_transaction(FALSE)"));
    return InTransaction();
}

void TdmMain::CommitTrans() {
    commitUnderProtocol([] { throw EConcurrence(); });
}

void TdmMain::commitUnderProtocol(const std::function<void()>& raiseConflict) {
    if (InTransaction()) AvantValidation::Executer(*this);
    if (!IsServeurDistant()) {
        if (InTransaction()) {
            connection_->Commit();
            executerApresValidation(*this);
        }
        return;
    }
    // The open end, the lock, the test, the COMMIT, the release and the end number in one call: the
    // lock is held for no network round trip, and released by the server on every path.
    if (!qrValider_) {
        qrValider_ = std::make_unique<db::Query>(connection_.get(), QStringLiteral("CALL valide_transaction(:nom, :delai)"));
    }
    qrValider_->Close();
    qrValider_->ParamByName(QStringLiteral("nom")).SetAsString(lockName_);
    qrValider_->ParamByName(QStringLiteral("delai")).SetAsInteger(lockTimeout_);
    qrValider_->Open();
    const int issue = qrValider_->IsEmpty() ? -1 : qrValider_->Fields(0).AsInteger();
    qrValider_->Close();
    switch (issue) {
        case 0:
            executerApresValidation(*this);
            return;
        case 1:
            // Rolled back by the server with its registration.
            if (InTransaction()) Rollback();
            raiseConflict();
            return;
        default:
            throw EQorError(QStringLiteral("Validation de la transaction impossible : délai d'attente dépassé"));
    }
}

void TdmMain::Rollback() {
    if (InTransaction()) connection_->Rollback();
    if (IsServeurDistant()) callProcedure("rollback_transaction");
}

void TdmMain::SetLockName(const QString& name) {
    lockName_ = name;
    qrVerrouON_.reset();
    qrVerrouOFF_.reset();
    qrValider_.reset();
}

void TdmMain::PreparerVerrou() {
    qrVerrouON_ = std::make_unique<db::Query>(connection_.get(), QStringLiteral("SELECT GET_LOCK(:nom, :delai)"));
    qrVerrouOFF_ = std::make_unique<db::Query>(connection_.get(), QStringLiteral("SELECT RELEASE_LOCK(:nom)"));
    qrVerrouON_->ParamByName(QStringLiteral("nom")).SetAsString(lockName_);
    qrVerrouOFF_->ParamByName(QStringLiteral("nom")).SetAsString(lockName_);
    qrVerrouON_->ParamByName(QStringLiteral("delai")).SetAsInteger(lockTimeout_);
    qrVerrouON_->Prepare();
}

void TdmMain::PreparerGenId() {
    queryGetId_ = std::make_unique<db::Query>(connection_.get(), QStringLiteral("SELECT GEN_ID()"));
}

bool TdmMain::PoserVerrou() {
    try {
        if (!qrVerrouON_) PreparerVerrou();
        qrVerrouON_->Close();
        qrVerrouON_->ParamByName(QStringLiteral("nom")).SetAsString(lockName_);
        qrVerrouON_->ParamByName(QStringLiteral("delai")).SetAsInteger(lockTimeout_);
        qrVerrouON_->Open();
        if (qrVerrouON_->IsEmpty() || qrVerrouON_->Fields(0).IsNull()) return false;
        return qrVerrouON_->Fields(0).AsInteger() == 1;
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (...) {
        return false;
    }
}

void TdmMain::LibererVerrou() {
    try {
        if (!qrVerrouOFF_) PreparerVerrou();
        qrVerrouOFF_->Close();
        qrVerrouOFF_->Open();
        qrVerrouOFF_->Close();
    } catch (...) {
    }
}

std::int64_t TdmMain::GetNewId() {
    if (!queryGetId_) PreparerGenId();
    queryGetId_->Close();
    queryGetId_->Open();
    const std::int64_t id = queryGetId_->Fields(0).AsLargeInt();
    queryGetId_->Close();
    return id;
}

bool TdmMain::PoserFlag(const QString& etablissement, const QString& flag) {
    try {
        // The holder is known by its session: its connection number with the token it holds as a
        // named lock for its life (flag_tenir_session), which the server frees when it ends. A flag
        // left by a workstation that stopped (killed, crashed, cut off, or there before a restart of
        // the server, which hands its number to a new connection) is taken back here, while a
        // living holder's flag refuses the others.
        connection_->Execute(QStringLiteral("CALL flag_tenir_session()"));
        db::Query reprise(connection_.get(), QStringLiteral("DELETE FROM W_FLAGS WHERE ETABLISSEMENT_ID = :e AND FLAG = :f "
                                                            "AND NOT flag_tenu(CONNEXION, JETON)"));
        reprise.ParamByName(QStringLiteral("e")).SetAsString(etablissement);
        reprise.ParamByName(QStringLiteral("f")).SetAsString(flag);
        reprise.ExecSQL();
        db::Query q(connection_.get(), QStringLiteral("INSERT INTO W_FLAGS (ETABLISSEMENT_ID, FLAG, CONNEXION, JETON) "
                                                      "VALUES (:e, :f, CONNECTION_ID(), @qor_flag_jeton)"));
        q.ParamByName(QStringLiteral("e")).SetAsString(etablissement);
        q.ParamByName(QStringLiteral("f")).SetAsString(flag);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        // A flag already held is told by its holder, in the users' words (the log reaches them).
        QString raison = QString::fromUtf8(e.what());
        const auto* refus = dynamic_cast<const db::DbError*>(&e);
        if (refus && (refus->code() == 1062 || refus->code() == 1586)) {
            const QString detenteur = DetenteurDuFlag(*connection_, etablissement, flag);
            raison = QLatin1Char(' ') + (detenteur.isEmpty() ? QStringLiteral("Un autre poste vient de le poser.") : detenteur);
        }
        Log('I', prefix_ + QStringLiteral("Positionnement du flag ") + etablissement + QLatin1Char('-') + flag +
                     QStringLiteral(" impossible.") + raison,
            QStringLiteral("TdmMain.PoserFlag"));
        return false;
    }
}

void TdmMain::LibererFlag(const QString& etablissement, const QString& flag) {
    try {
        db::Query q(connection_.get(), QStringLiteral("DELETE FROM W_FLAGS WHERE ETABLISSEMENT_ID = :e AND FLAG = :f"));
        q.ParamByName(QStringLiteral("e")).SetAsString(etablissement);
        q.ParamByName(QStringLiteral("f")).SetAsString(flag);
        q.ExecSQL();
    } catch (const std::exception& e) {
        Log('W', prefix_ + QStringLiteral("Libération du flag ") + etablissement + QLatin1Char('-') + flag +
                     QStringLiteral(" impossible.") + QString::fromUtf8(e.what()),
            QStringLiteral("TdmMain.LibererFlag"));
        if (warn_)
            warn_(QStringLiteral("Erreur lors de la libération des flags. Vous devez effectuer une libération réseau dans "
                                 "le module Administration."));
    }
}

bool TdmMain::ExisteFlag(const QString& etablissement, const QString& flag) {
    // A flag whose holder's session is gone counts as free (the next PoserFlag takes it back).
    db::Query q(connection_.get(), QStringLiteral("SELECT 1 FROM W_FLAGS WHERE ETABLISSEMENT_ID = :e AND FLAG = :f AND "
                                                  "flag_tenu(CONNEXION, JETON)"));
    q.ParamByName(QStringLiteral("e")).SetAsString(etablissement);
    q.ParamByName(QStringLiteral("f")).SetAsString(flag);
    q.Open();
    return !q.IsEmpty();
}

void TdmMain::PurgerIdentifiants() {
    try {
        if (InTransaction()) Rollback();
        // Constant table names: the last row of each stays, so the next identifier keeps growing.
        for (const char* table : {"gen_identifiant", "gen_numero_debiteur", "gen_numero_vavuv", "gen_numero_fournisseur"}) {
            const QString t = QString::fromLatin1(table);
            connection_->Execute(QStringLiteral("DELETE FROM %1 WHERE ID < (SELECT m FROM (SELECT MAX(ID) AS m FROM %1) x)").arg(t));
        }
    } catch (...) {
    }
}

void TdmMain::ViderJournal() {
    if (!IsServeurDistant()) return;
    try {
        callProcedure("vide_journal");
    } catch (...) {
    }
}

}  // namespace qor
