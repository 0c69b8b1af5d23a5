#pragma once
// Zip archives over libzip: the transfer sets travel as zips of bare dBase file names, which the
// receiver rewrites in place with its received flag set. Entries may carry a comment and may be
// encrypted with the traditional PKWARE scheme or AES.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

struct zip;

namespace qor::zip {

class ZipError : public std::runtime_error {
  public:
    explicit ZipError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// A missing or wrong password for an encrypted entry.
class ZipPasswordError : public ZipError {
  public:
    using ZipError::ZipError;
};

enum class ZipEncryption { None, Traditional, Aes128, Aes192, Aes256 };

struct ZipEntryInfo {
    QString name;
    qint64 size = 0;
    qint64 compressedSize = 0;
    QDateTime modified;
    QString comment;
    ZipEncryption encryption = ZipEncryption::None;
};

struct ZipWriteOptions {
    int compressionLevel = 9;  // deflate, 1..9
    ZipEncryption encryption = ZipEncryption::None;
    QByteArray password;  // for an encrypted entry; never logged
    QString comment;      // the entry's comment, none when empty
};

class ZipArchive {
  public:
    enum class Mode {
        Read,    // an existing archive, read only
        Create,  // a new archive, replacing any file of that name at Commit
        Update,  // an existing archive to change
    };

    static std::unique_ptr<ZipArchive> Open(const QString& path, Mode mode);
    // Changes not committed are discarded.
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const QString& Path() const { return path_; }
    std::vector<ZipEntryInfo> Entries() const;
    // Index of the entry of that name (exact name first, then whatever its case); -1 when absent.
    int IndexOf(const QString& name) const;
    // The entry's content; `password` for an encrypted entry. A wrong password raises
    // ZipPasswordError.
    QByteArray Read(const QString& name, const QByteArray& password = QByteArray()) const;

    // Adds an entry or replaces the entry of the same name (its comment is kept unless given).
    void AddData(const QString& name, const QByteArray& data, const ZipWriteOptions& options = {});
    void AddFile(const QString& name, const QString& sourcePath, const ZipWriteOptions& options = {});
    void Remove(const QString& name);
    void SetEntryComment(const QString& name, const QString& comment);
    QString EntryComment(const QString& name) const;
    void SetArchiveComment(const QString& comment);
    QString ArchiveComment() const;

    // Writes the archive: libzip writes a temporary file and renames it over the archive, so a
    // failure leaves the previous archive whole.
    void Commit();

  private:
    ZipArchive(::zip* handle, QString path) : za_(handle), path_(std::move(path)) {}
    ::zip* za_;
    QString path_;
    int requireIndex(const QString& name) const;
    [[noreturn]] void raise(const QString& what) const;
};

// Zips the files of `folder` named in `files` under their bare names into `zipPath` (replacing it).
void ZipFiles(const QString& zipPath, const QString& folder, const QStringList& files,
              const ZipWriteOptions& options = {});

// Extracts the archive's entries into `targetFolder`, overwriting files of the same name (whatever
// their case). With `expected` names, only those entries are written (compared regardless of
// case). Every entry name must be a bare file name: a name holding a folder, "..", a drive or an
// absolute path makes the whole extraction refused before anything is written. Returns the paths
// written.
QStringList ExtractFiles(const QString& zipPath, const QString& targetFolder,
                         const QByteArray& password = QByteArray(),
                         const QStringList& expected = QStringList());

// True when `name` is a plain file name that cannot lead outside the folder it is written to.
bool IsBareFileName(const QString& name);

}  // namespace qor::zip
