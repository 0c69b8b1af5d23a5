/*
 * Writes the program's log entries to one file, held open from Connect to Disconnect. The five
 * AddMsg methods go through add, which writes only while file_ is set; Connect and Disconnect
 * change active_ and file_ together. A file that cannot be opened is reported in a message box and
 * the program goes on.
 */
#include "framework/server_log.h"

#include <QDir>
#include <QFileInfo>

#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "platform/db/db_error.h"
#include "platform/log/log_file.h"

namespace qor {

namespace {

void plainMessage(const QString& text) {
    try {
        MessageDlgQOR(text, mtCustom, mbOKOnly, 0);
    } catch (...) {
        // The log client never stops the program, not even through its own message.
    }
}

}  // namespace

QString NettoyerMessageMySQL(const QString& text) {
    return db::StripRuleWrapping(text);
}

bool DossierExiste(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

bool CreerDossier(const QString& folder) {
    return !folder.isEmpty() && QDir().mkpath(folder);
}

TServerLog::TServerLog(QString defaultFileName)
    : defaultFileName_(defaultFileName.isEmpty() ? currentProgram().logFileName
                                                 : std::move(defaultFileName)) {}

TServerLog::~TServerLog() {
    // In a destructor the virtual call reaches this class's own Disconnect; a derived class's
    // override is not run from here.
    if (active_) Disconnect();
}

void TServerLog::SetActive(bool active) {
    if (active == active_) return;
    if (active)
        Connect();
    else
        Disconnect();
}

QString TServerLog::LogFilePath() const {
    // The open file is asked first: after a failed SetFileName, fileName_ holds the new name while
    // entries still go to the previous file.
    if (file_) return file_->FilePath();
    return log::LogFile(fileName_.isEmpty() ? defaultFileName_ : fileName_).FilePath();
}

std::unique_ptr<log::LogFile> TServerLog::openFile(const QString& name) const {
    auto file = std::make_unique<log::LogFile>(name.isEmpty() ? defaultFileName_ : name);
    if (!file->Open()) return nullptr;
    return file;
}

void TServerLog::Connect() {
    if (file_) return;
    file_ = openFile(fileName_);
    if (!file_) {
        active_ = false;
        plainMessage(QStringLiteral("Impossible d'établir la connexion avec l'objet %1.")
                         .arg(QLatin1String(kLogServerId)));
        return;
    }
    active_ = true;
}

void TServerLog::Disconnect() {
    if (!file_) return;
    active_ = false;
    file_.reset();
}

void TServerLog::SetFileName(const QString& fileName) {
    if (fileName == fileName_) return;
    fileName_ = fileName;
    // While inactive the name is only remembered for the next Connect. An emptied name also leaves
    // the open file in use; the default name applies from the next Connect.
    if (!active_ || fileName_.isEmpty()) return;
    // The new file is opened before the old one is released, so a failure loses no entries.
    if (auto next = openFile(fileName_))
        file_ = std::move(next);
    else
        plainMessage(QStringLiteral("Impossible de modifier FileName"));
}

void TServerLog::add(log::Level level, const QString& text, const QString& detail) {
    // Only the text is stripped of the server's wrapping; the detail is written as given.
    if (!file_) return;
    file_->Write(level, user_, NettoyerMessageMySQL(text), detail);
}

void TServerLog::AddMsgUser(const QString& text, const QString& detail) {
    add(log::Level::User, text, detail);
}
void TServerLog::AddMsgInfo(const QString& text, const QString& detail) {
    add(log::Level::Information, text, detail);
}
void TServerLog::AddMsgError(const QString& text, const QString& detail) {
    add(log::Level::Error, text, detail);
}
void TServerLog::AddMsgSystem(const QString& text, const QString& detail) {
    add(log::Level::System, text, detail);
}
void TServerLog::AddMsgWarning(const QString& text, const QString& detail) {
    add(log::Level::Warning, text, detail);
}

}  // namespace qor
