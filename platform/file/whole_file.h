#pragma once
// Files written whole or not at all. Every file the suite hands to its users (PDF documents,
// extractions, dBase tables) goes through WholeFile: the bytes go to a temporary file beside the
// target, are flushed and synced to the disk, their size is checked against what was written, and
// only then does the temporary file take the target's name. On any failure the temporary file is
// removed: no empty or partial file is left, and a file that was already there stays as it was.
//
// QSaveFile alone is not enough: a write refused by a full disk while its buffer is flushed leaves
// commit() returning true on an empty file. The checks below are the one place that catches it.
#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <initializer_list>
#include <stdexcept>

namespace qor::file {

class FileWriteError : public std::runtime_error {
  public:
    enum class Kind {
        CannotCreate,  // the file could not be created in its folder (missing folder, no right...)
        DiskFull,      // the disk (or the user's quota) had no room left for the file
        CannotWrite,   // any other failure while writing
    };
    FileWriteError(Kind kind, const QString& path, const QString& reason);

    Kind kind() const { return kind_; }
    bool diskFull() const { return kind_ == Kind::DiskFull; }
    const QString& path() const { return path_; }
    // What the system said, in its own words.
    const QString& reason() const { return reason_; }
    // The message naming the file: "Espace disque insuffisant : le fichier « X » n'a pas pu être
    // écrit." for a full disk, else "Écriture du fichier X impossible : <reason>".
    QString text() const { return QString::fromUtf8(what()); }

  private:
    Kind kind_;
    QString path_;
    QString reason_;
};

class WholeFile {
  public:
    // Creates the temporary file beside `path`. Throws FileWriteError when it cannot.
    explicit WholeFile(const QString& path);
    // Without Commit(), nothing is left.
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // For writers that write a device themselves (the PDF writer); their failures are found by
    // Commit().
    QIODevice& device() { return file_; }
    void write(QByteArrayView bytes);

    // Puts the file in place once every byte written is on the disk. Throws FileWriteError, and
    // leaves nothing, when any write failed or the disk would not take the whole file.
    void commit();

  private:
    [[noreturn]] void fail(int systemError);
    QString path_;
    QSaveFile file_;
    bool done_ = false;  // committed, or failed and removed
};

// Writes `parts` one after the other as the whole content of `path`.
void WriteWholeFile(const QString& path, std::initializer_list<QByteArrayView> parts);

// Copies the file `source` whole to `target` (replacing it), or leaves `target` as it was. A source
// that cannot be read raises FileWriteError of kind CannotWrite naming the target.
void CopyWholeFile(const QString& source, const QString& target);

}  // namespace qor::file
