#pragma once
// The program's local log: one text file per program under the user's state folder
// ($XDG_STATE_HOME/qor or ~/.local/state/qor), one line per entry:
//   time <TAB> level <TAB> user <TAB> text <TAB> detail
// Line breaks and tabs inside a field are written as "\n", "\r" and "\t" so an entry stays on one line.
// The file is rotated by size (name.log -> name.log.1 -> ... -> name.log.N, the oldest dropped).
// The folder is owner-only (0700) and the files, rotated ones included, owner-only (0600): wider modes
// found there are tightened, and a folder or file owned by another user, or a log that is a symbolic
// link, is not used.
// A failing log never stops the program: nothing here throws; a write that fails is dropped.
#include <QString>
#include <QStringList>
#include <mutex>

namespace qor::log {

enum class Level { User, Information, Error, System, Warning };

// The word written for a level ("USER", "INFO", "ERROR", "SYSTEM", "WARNING").
QString levelName(Level level);

// The folder of the program logs (not created here).
QString stateDir();

// Values that must never reach a log (the database account's password...): every occurrence in an
// entry is written as "****". The code that reads a secret registers it at once.
void registerSecret(const QString& secret);
QString redactSecrets(QString text);

class LogFile {
  public:
    static constexpr qint64 kDefaultMaxBytes = 2 * 1024 * 1024;
    static constexpr int kDefaultBackups = 5;

    // A relative file name is placed in stateDir(); an absolute one is used as given.
    explicit LogFile(const QString& fileName, qint64 maxBytes = kDefaultMaxBytes,
                     int backups = kDefaultBackups);

    const QString& FilePath() const { return path_; }
    // Creates the folder (owner-only) and checks that the file can be appended to. False (never an exception) when
    // it cannot: the log is then unusable and every Write is dropped.
    bool Open() noexcept;
    bool IsOpen() const { return open_; }

    // Appends one entry; true when it reached the file.
    bool Write(Level level, const QString& user, const QString& text, const QString& detail) noexcept;

    // The lines of the current file (for tests and a log viewer).
    QStringList ReadLines() const;

  private:
    QString path_;
    qint64 maxBytes_;
    int backups_;
    bool open_ = false;
    mutable std::mutex mutex_;

    void rotateIfNeeded(qint64 incoming);
};

}  // namespace qor::log
