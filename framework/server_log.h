#pragma once
// The application log client. Every program writes its log through one TServerLog, owned by its main
// data module: entries at five levels (user, information, error, system, warning), each with the
// logged-in user's name and a detail (usually the class and method where the event happened).
// Entries go to the program's local log file (platform/log); while the client is inactive they are
// dropped, so a workstation where the log cannot be written still runs every program.
// Before an entry is written its text is cleaned of the database's wrapping of trigger messages.
#include <QString>
#include <memory>

#include "platform/log/log_file.h"

namespace qor {

// Removes the wrapping the database server puts around a business message raised by a trigger:
// "#HY000Incorrect integer value: '$*$" before it and "$*$' for column 'F' at row " + row number after.
// A text without the first marker is returned unchanged.
QString NettoyerMessageMySQL(const QString& text);

// True when the folder exists.
bool DossierExiste(const QString& folder);
// Creates the folder with every missing parent; true on success (or when it already exists).
bool CreerDossier(const QString& folder);

class TServerLog {
  public:
    // What the connection message names; kept so the message reads as users know it.
    static constexpr const char* kLogServerId = "Halvi.LogApp";

    // `defaultFileName`: the file written while FileName is empty (the program's log file by default).
    explicit TServerLog(QString defaultFileName = QString());
    virtual ~TServerLog();
    TServerLog(const TServerLog&) = delete;
    TServerLog& operator=(const TServerLog&) = delete;

    bool Active() const { return active_; }
    // True opens the log file (Connect), false closes it (Disconnect); the current value does nothing.
    void SetActive(bool active);

    const QString& User() const { return user_; }
    void SetUser(const QString& user) { user_ = user; }

    // Display settings of a log viewer, kept for it; they do not change what is written.
    bool ShowOnInsert() const { return showOnInsert_; }
    void SetShowOnInsert(bool value) { showOnInsert_ = value; }
    bool ShowOnError() const { return showOnError_; }
    void SetShowOnError(bool value) { showOnError_ = value; }
    bool InsertFirst() const { return insertFirst_; }
    void SetInsertFirst(bool value) { insertFirst_ = value; }
    bool SaveOnQuit() const { return saveOnQuit_; }
    void SetSaveOnQuit(bool value) { saveOnQuit_ = value; }

    // The log file: a relative name lives in the user's state folder. Setting it while active
    // switches to that file at once; a file that cannot be opened shows "Impossible de modifier
    // FileName" and the log goes on in its previous file.
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& fileName);
    // The file written now (or at the next connection).
    QString LogFilePath() const;

    virtual void Connect();
    virtual void Disconnect();

    // Nothing is written while inactive; nothing here raises.
    void AddMsgUser(const QString& text, const QString& detail);
    void AddMsgInfo(const QString& text, const QString& detail);
    void AddMsgError(const QString& text, const QString& detail);
    void AddMsgSystem(const QString& text, const QString& detail);
    void AddMsgWarning(const QString& text, const QString& detail);

  private:
    QString defaultFileName_;
    QString fileName_;
    QString user_;
    bool active_ = false;
    bool showOnInsert_ = false;
    bool showOnError_ = true;
    bool insertFirst_ = true;
    bool saveOnQuit_ = false;
    std::unique_ptr<log::LogFile> file_;

    std::unique_ptr<log::LogFile> openFile(const QString& name) const;
    void add(log::Level level, const QString& text, const QString& detail);
};

}  // namespace qor
