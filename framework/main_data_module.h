#pragma once
// The main data module: owns the program's single connection and the services every module
// relies on — transactions under the multi-workstation protocol, identifiers and
// per-establishment flags.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "framework/message_catalogue.h"
#include "framework/program_description.h"
#include "framework/server_log.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace qor {

// Start-up failures, each with its own text (the message shown is Connecter's).
class EInitBase : public EQorError {
public:
    EInitBase() : EQorError(QStringLiteral("Initialisation non effectuée")) {}
};
class EInit : public EQorError {
public:
    EInit() : EQorError(QStringLiteral("QOR non initialisée")) {}
};
class ENonBasculee : public EQorError {
public:
    ENonBasculee() : EQorError(QStringLiteral("QOR non basculée")) {}
};
class EBaseVerrouillee : public EQorError {
public:
    EBaseVerrouillee() : EQorError(QStringLiteral("Base verrouillée")) {}
};

// The working date a "/DATE=" first argument asks for, and what the log says of it.
struct DateDeTravailForcee {
    QDate date;       // the working date to use
    QString journal;  // the log line telling what was done with the argument (empty: no argument)
    bool refusee = false;
};

class TdmMain : public TdmModeleModule {
public:
    // Seconds a statement waits for a row lock held by another user before giving up.
    static constexpr int kRowLockWait = 10;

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

    // ---- start-up (settings, connection, checks, constants of the year) ----
    // Creation work that needs no database: help file, work folder, log, registry and per-user ini.
    // `askIniFile` edits the proposed per-user ini path (the "Fichier ini" dialog); false = cancel.
    void dmMainCreate(const std::function<bool(QString& path)>& askIniFile = {});
    // 1 = connection parameters set, 0 = installation incomplete, 2 = error while setting them.
    int ParamBDD();
    // True when the connection is open and the start checks passed; on false the program must end.
    bool Connecter();
    void InitConstantes();
    void InitFormatDate();
    bool TestInnoDB();
    // The tables of the base kept in MyISAM that the running program does not allow (its work tables
    // and the listed ones aside), by name.
    QStringList TablesMyISAMInterdites();
    // The previous year's transfer root an installation ini section names (the running program's
    // `previousYearSections`, read by ParamBDD); empty when the section or its key is missing.
    QString RepTmpPrecedent(const QString& section) const;
    QString GetNomFichierIni() const { return userIniPath_; }
    QString LireDernierUtilisateur() const;
    void EcrireDernierUtilisateur(const QString& name);
    QString GetRepTransfertTemp() const;
    // The working date: today, but 31 December of the year (of the next one on the base of a
    // previous exercise) once today has reached it.
    static QDate DateDeTravail(const QDate& today, int annee, bool exerciceCourant);
    // A base is chosen by its name and the settings' section: a base named for a year ("qor2018")
    // holds that year's books only, a section of a year ("LEDRIN2018") opens that year's base or the
    // year before's. The refusal's sentence when the base's own year (CONSTANTES.ANNEE_EXERCICE) is
    // another, empty otherwise.
    static QString RefusAnneeDeBase(const QString& base, const QString& section, int annee);
    // The working date from the command line: a first argument "/DATE=dd/mm/yyyy" replaces `calculee`
    // when it is a date of the exercise `anneeExercice`; another date, or text that is no date, is
    // refused and `calculee` stays. Both cases get a log line (`prefix` first).
    static DateDeTravailForcee DateDeTravailArguments(const QStringList& arguments, const QDate& calculee,
                                                      int anneeExercice, const QString& prefix);
    int MonitorIndex() const { return monitorIndex_; }
    // The program asked to end (a refused start, a cancelled dialog).
    bool TerminateRequested() const { return terminateRequested_; }
    void RequestTerminate() { terminateRequested_ = true; }
    // Orderly end: purges identifiers, empties the journal, closes the log and the connection.
    void dmMainDestroy();
    // Removes the work folders (files of the transfer work folder, then the temporary folder).
    static void NettoyerDossiersTravail();
    // The connection parameters ParamBDD settled (password included: never log them).
    const db::ConnectionParams& ConnectionParams() const { return params_; }

    // ---- numbered messages and log ----
    TServerLog& ServerLogClient() { return *serverLog_; }
    MessageCatalogue& Catalogue() { return *catalogue_; }
    int GetMessage(int n) { return catalogue_->GetMessage(n); }
    QString GetMessageTexte(int n) const { return catalogue_->GetMessageTexte(n); }
    void GetLog(int n, const QString& text, const QString& tag) { catalogue_->GetLog(n, text, tag); }
    void GererErreur(const std::exception& e, MessageAffiche n, MessageJournal nLog, const QString& tag) {
        catalogue_->GererErreur(e, n, nLog, tag);
    }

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
    // The commit lock alone (the commit takes it itself): false when another holds it past the wait;
    // a lost connection is raised as such (db::DbConnectionLost), never taken for a wait.
    bool PoserVerrou();
    void LibererVerrou();
    void PreparerVerrou();
    void PreparerGenId();
    std::int64_t GetNewId();
    // A flag whose holder's connection no longer exists is taken back by the next one who asks:
    // it is free for PoserFlag and absent for ExisteFlag.
    bool PoserFlag(const QString& etablissement, const QString& flag);
    void LibererFlag(const QString& etablissement, const QString& flag);
    bool ExisteFlag(const QString& etablissement, const QString& flag);
    void PurgerIdentifiants();
    void ViderJournal();

    // ---- snapshots of lists (snapshot.cpp) ----
    // Ends the transaction this connection may hold and starts reading afresh, so that a list shows
    // what the other workstations committed. The one call windows make to refresh a list.
    void RafraichirInstantane();
    // Runs `read` on one snapshot of the base (a transaction opened for it and always rolled back,
    // also when `read` throws): every query of a print or of a consultation sees the same state.
    void LectureCoherente(const std::function<void()>& read);

    // The named lock's wait, 5 s in service; tests shorten it.
    void SetLockTimeout(int seconds) { lockTimeout_ = seconds; }
    // The named lock is server-wide: every program working on the base must use the same name
    // ("qor_journal"). Tests that hold it on purpose use a name of their own so as not to stall the
    // other tests sharing the server.
    void SetLockName(const QString& name);

private:
    std::unique_ptr<db::Connection> connection_;
    std::unique_ptr<db::Query> qrVerrouON_, qrVerrouOFF_, queryGetId_, qrValider_;
    LogFn log_;
    // The running program's message box, unless a caller puts its own sink in place.
    WarnFn warn_ = &TdmMain::AvertirUtilisateur;
    static void AvertirUtilisateur(const QString& text);
    QString prefix_ = currentProgram().logPrefix;
    QString longPrefix_ = currentProgram().longLogPrefix;
    int lockTimeout_ = 5;
    QString lockName_ = QStringLiteral("qor_journal");
    std::unique_ptr<TServerLog> serverLog_;
    std::unique_ptr<MessageCatalogue> catalogue_;
    db::ConnectionParams params_;
    QString userIniPath_;
    std::map<QString, QString> previousYearRoots_;
    QString exercice_;  // CONSTANTES.EXERCICE, trimmed
    int monitorIndex_ = 0;
    bool terminateRequested_ = false;

    void logRegistryFailure(const QString& keyPath, const QString& tag);

    void callProcedure(const char* name);
    void commitUnderProtocol(const std::function<void()>& raiseConflict);
};

// The general ledger's consistency warnings at start: external revenues received twice, opening
// balances booked on another establishment's accounts. Each is a warning; the start goes on.
void AvertissementsComptabiliteGenerale(TdmMain& dm);

// The program's main data module (one per process), null outside a running program.
TdmMain* dmMain();
void SetDmMain(TdmMain* module);

}  // namespace qor
