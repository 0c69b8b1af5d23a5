#pragma once
// Zip archives over libzip: the transfer sets travel as zips of bare dBase file names, which the
// receiver rewrites in place with its received flag set. Entries may carry a comment and may be
// encrypted with the traditional PKWARE scheme or AES.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct zip;
struct zip_source;

namespace qor::zip {

class ZipError : public std::runtime_error {
  public:
    explicit ZipError(const QString& message, bool diskFull = false)
        : std::runtime_error(message.toStdString()), diskFull_(diskFull) {}
    QString text() const { return QString::fromUtf8(what()); }
    // The archive could not be written for want of room on its disk.
    bool diskFull() const { return diskFull_; }

  private:
    bool diskFull_;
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
    // The entry is not a regular file: a symbolic link or a folder, as its Unix attributes say.
    bool notRegularFile = false;
};

struct ZipWriteOptions {
    int compressionLevel = 9;  // deflate, 1..9
    ZipEncryption encryption = ZipEncryption::None;
    QByteArray password;  // for an encrypted entry; never logged
    QString comment;      // the entry's comment, none when empty
};

// Bounds on what entries may expand to, so that a small hostile archive can neither fill the disk
// nor the memory. The sizes an archive declares are checked before anything is read, and the bytes
// actually read are counted against the declared size, so a lying entry is refused as well.
struct ZipLimits {
    qint64 maxEntrySize = qint64(512) << 20;  // bytes of one entry once expanded
    qint64 maxTotalSize = qint64(2) << 30;    // bytes of every entry one extraction writes
    // Expanded size over compressed size; checked only above `ratioFloor` bytes, where small or
    // blank-filled files may legitimately compress very well.
    qint64 maxRatio = 200;
    qint64 ratioFloor = qint64(1) << 20;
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
    // ZipPasswordError. An entry past the limits or whose data does not match its declared size
    // raises ZipError (the content is held in memory, so `limits.maxEntrySize` bounds it).
    QByteArray Read(const QString& name, const QByteArray& password = QByteArray(),
                    const ZipLimits& limits = {}) const;
    // Passes the entry's content to `sink` in chunks, never holding it whole, with the same checks
    // as Read. The checks on declared sizes happen before the first chunk; a refusal during the
    // read (more or fewer bytes than declared, bad checksum) comes after some chunks were passed,
    // so the sink's owner discards what it received. Returns the entry's size.
    qint64 ReadChunks(const QString& name, const QByteArray& password, const ZipLimits& limits,
                      const std::function<void(const char* data, qint64 size)>& sink) const;

    // Adds an entry or replaces the entry of the same name (its comment is kept unless given).
    void AddData(const QString& name, const QByteArray& data, const ZipWriteOptions& options = {});
    // The same from a file, read at Commit and dated with its last-write time (the date the
    // traditional encryption's check byte is made from too, so the entry stays readable).
    void AddFile(const QString& name, const QString& sourcePath, const ZipWriteOptions& options = {});
    void Remove(const QString& name);
    void SetEntryComment(const QString& name, const QString& comment);
    QString EntryComment(const QString& name) const;
    void SetArchiveComment(const QString& comment);
    QString ArchiveComment() const;

    // Writes the archive whole or not at all: it is made in memory, then written through
    // platform/file's WholeFile, so a failure (a full disk included) raises ZipError and leaves the
    // previous archive as it was, or no file.
    void Commit();

  private:
    ZipArchive(::zip* handle, QString path) : za_(handle), path_(std::move(path)) {}
    ::zip* za_;
    QString path_;
    // For an archive being written: the memory the archive is made in.
    ::zip_source* written_ = nullptr;
    int requireIndex(const QString& name) const;
    void addSource(const QString& name, ::zip_source* source, const ZipWriteOptions& options);
    [[noreturn]] void raise(const QString& what) const;
};

// Zips the files of `folder` named in `files` under their bare names into `zipPath` (replacing it).
void ZipFiles(const QString& zipPath, const QString& folder, const QStringList& files,
              const ZipWriteOptions& options = {});

// Extracts the archive's entries into `targetFolder`, overwriting files of the same name (whatever
// their case). With `expected` names, only those entries are written (compared regardless of
// case). Returns the paths written.
//
// An extraction that fails leaves nothing it wrote: every entry is streamed to a temporary file
// in the folder, and only when all of them were read whole and checked are the temporaries put in
// place of their targets (an existing target is swapped, so that a failure at that last step puts
// the previous files back where the file system allows it). Refused with ZipError:
// - an entry name that is not a bare file name (a folder, "..", a drive, an absolute path), or two
//   entries of one name, before anything is written;
// - an entry whose declared size is past `limits.maxEntrySize`, entries past `limits.maxTotalSize`
//   together, or an implausible compression ratio, before anything is written;
// - a target that is a symbolic link or not a regular file (never written through);
// - an entry whose data does not match its declared size or its checksum.
// The folder is opened once and every file is made relative to it, with links never followed.
QStringList ExtractFiles(const QString& zipPath, const QString& targetFolder,
                         const QByteArray& password = QByteArray(),
                         const QStringList& expected = QStringList(), const ZipLimits& limits = {});

// True when `name` is a plain file name that cannot lead outside the folder it is written to.
bool IsBareFileName(const QString& name);

}  // namespace qor::zip
