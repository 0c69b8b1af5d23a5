/*
 * Reads, builds and updates zip archives through libzip, and packs or unpacks a folder's files on
 * top of that. An archive opened for writing lives in a memory source: additions, removals and
 * comments are queued on the libzip handle, and Commit makes libzip produce the archive, reads it
 * back and hands the bytes to WriteWholeFile. Reading goes by name through IndexOf to ReadChunks,
 * which checks declared sizes against the caller's limits and feeds a sink chunk by chunk.
 * Extraction joins that sink to a folder writer that must be driven as Begin, Write, Finish for
 * each entry, then one Commit. Failures are reported by exceptions, so work that stops before a
 * Commit leaves the target archive or files as they were.
 */
#include "platform/zip/zip_archive.h"

#include "platform/file/whole_file.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::zip {
namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

zip_uint16_t methodOf(ZipEncryption e) {
    switch (e) {
        case ZipEncryption::None:
            return ZIP_EM_NONE;
        case ZipEncryption::Traditional:
            return ZIP_EM_TRAD_PKWARE;
        case ZipEncryption::Aes128:
            return ZIP_EM_AES_128;
        case ZipEncryption::Aes192:
            return ZIP_EM_AES_192;
        case ZipEncryption::Aes256:
            return ZIP_EM_AES_256;
    }
    // Reached only by a value outside the enumerators, since the switch returns for each named
    // one.
    return ZIP_EM_NONE;
}

ZipEncryption encryptionOf(zip_uint16_t method) {
    switch (method) {
        case ZIP_EM_NONE:
            return ZipEncryption::None;
        case ZIP_EM_TRAD_PKWARE:
            return ZipEncryption::Traditional;
        case ZIP_EM_AES_128:
            return ZipEncryption::Aes128;
        case ZIP_EM_AES_192:
            return ZipEncryption::Aes192;
        // A method without a case of its own is still reported as encrypted, never as None, so a
        // caller is not told that such an entry can be read without a password.
        default:
            return ZipEncryption::Aes256;
    }
}

// Entries are read and written in chunks of this size, whatever their size.
constexpr size_t kChunk = 256 * 1024;

// Saturates instead of casting, because a size above the qint64 maximum would turn negative and
// pass the "greater than the limit" tests that follow.
qint64 clampedSize(zip_uint64_t size) {
    return size > static_cast<zip_uint64_t>(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                                  : static_cast<qint64>(size);
}

// Refuses an entry whose declared sizes are past the limits, before any of it is read.
void checkDeclaredSize(const QString& zipPath, const QString& name, qint64 size, qint64 compressedSize,
                       const ZipLimits& limits) {
    if (size > limits.maxEntrySize)
        throw ZipError(QStringLiteral("Le fichier %1 de l'archive %2 dépasse la taille admise (%3 octets, "
                                      "%4 au plus) : archive refusée.")
                           .arg(name, shown(zipPath))
                           .arg(size)
                           .arg(limits.maxEntrySize));
    // The division is an integer one, so the ratio is rounded down: with a maxRatio of 100, 1009
    // bytes from 10 compressed give 100 and pass, while 1010 give 101 and are refused, provided
    // the size is also above ratioFloor. A compressed size of 0 counts as 1 to avoid dividing by
    // zero. Small entries are exempt through ratioFloor, as short repetitive files reach high
    // ratios legitimately.
    if (size > limits.ratioFloor && size / std::max<qint64>(compressedSize, 1) > limits.maxRatio)
        throw ZipError(QStringLiteral("Le fichier %1 de l'archive %2 est anormalement compressé (%3 octets "
                                      "pour %4 octets compressés) : archive refusée.")
                           .arg(name, shown(zipPath))
                           .arg(size)
                           .arg(compressedSize));
}

// The reason of a libzip failure, in French for those a damaged or forged archive gives.
QString reasonOf(zip_error_t* error) {
    switch (zip_error_code_zip(error)) {
        case ZIP_ER_INCONS:
            return QStringLiteral("archive incohérente");
        case ZIP_ER_NOZIP:
            return QStringLiteral("ce n'est pas une archive zip");
        case ZIP_ER_CRC:
            return QStringLiteral("somme de contrôle incorrecte");
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            return QStringLiteral("données compressées illisibles");
        case ZIP_ER_EOF:
            return QStringLiteral("fin de fichier inattendue");
        case ZIP_ER_NOENT:
            return QStringLiteral("fichier introuvable");
        case ZIP_ER_READ:
            return QStringLiteral("erreur de lecture");
        default:
            // Other codes keep libzip's own wording, which is not in French.
            return QString::fromUtf8(zip_error_strerror(error));
    }
}

bool isPasswordError(int code) {
    return code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD;
}

// Looks for the exact name first, so that of two files differing only by case the one asked for
// wins. With no match it returns the path as given, and the later attempt to open it reports the
// missing file.
QString existingNoCase(const QDir& dir, const QString& name) {
    if (QFileInfo(dir.filePath(name)).exists()) return dir.filePath(name);
    for (const QString& e : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return dir.filePath(name);
}

}  // namespace

// Accepts a name only if it stays a single component of its folder: "a/b.txt", "a\b.txt", "c:x"
// and ".." are refused, while "..a" passes. Directory entries, whose names end with a slash, are
// refused by the same test. Both ZipFiles and ExtractFiles depend on it before joining a name to a
// folder.
bool IsBareFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    return true;
}

std::unique_ptr<ZipArchive> ZipArchive::Open(const QString& path, Mode mode) {
    const auto refused = [&path](zip_error_t* error) {
        // The text is copied into a QString first, because zip_error_fini frees the string that
        // zip_error_strerror may have returned.
        const QString why = reasonOf(error);
        zip_error_fini(error);
        return ZipError(QStringLiteral("Ouverture de l'archive %1 impossible : %2").arg(shown(path), why));
    };
    if (mode == Mode::Read) {
        // Reading works straight on the file, with no copy in memory. ZIP_CHECKCONS makes libzip
        // compare the archive's headers with each other and refuse an inconsistent one at opening.
        // This path sets no written_, which is how Commit recognises a read-only archive.
        int code = 0;
        ::zip* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!za) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            throw refused(&error);
        }
        return std::unique_ptr<ZipArchive>(new ZipArchive(za, path));
    }
    // An archive being written is made in memory and reaches its file whole at Commit: libzip's
    // own file writing would rename a file a full disk cut short into place.
    QByteArray original;
    // Update needs an existing, readable file and does not fall back to creating one; Create skips
    // this step and starts from an empty buffer, whatever is at the path.
    if (mode == Mode::Update) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            zip_error_t error;
            zip_error_init_with_code(&error, f.exists() ? ZIP_ER_READ : ZIP_ER_NOENT);
            throw refused(&error);
        }
        original = f.readAll();
        // readAll returns the bytes it got even when it stops on an error, so the state of the
        // file must be checked or a truncated archive would be taken for the whole one.
        if (f.error() != QFileDevice::NoError) {
            zip_error_t error;
            zip_error_init_with_code(&error, ZIP_ER_READ);
            throw refused(&error);
        }
    }
    zip_error_t error;
    zip_error_init(&error);
    // libzip gets a copy of its own to free: once the archive is written into the source, libzip
    // releases the buffers it started from, and one it did not allocate is freed as an invalid
    // pointer (an updated archive aborted the program).
    void* copy = nullptr;
    if (!original.isEmpty()) {
        copy = std::malloc(static_cast<size_t>(original.size()));
        if (!copy) {
            zip_error_set(&error, ZIP_ER_MEMORY, 0);
            throw refused(&error);
        }
        std::memcpy(copy, original.constData(), static_cast<size_t>(original.size()));
    }
    // The argument 1 gives the copy to the source, which frees it with free(); hence malloc above.
    // If creation fails the copy still belongs to this method and is freed here.
    zip_source_t* source = zip_source_buffer_create(copy, static_cast<zip_uint64_t>(original.size()), 1, &error);
    if (!source) {
        std::free(copy);
        throw refused(&error);
    }
    // Kept past zip_close, which writes the finished archive into it.
    zip_source_keep(source);
    ::zip* za = zip_open_from_source(source, mode == Mode::Create ? ZIP_CREATE | ZIP_TRUNCATE : ZIP_CHECKCONS, &error);
    if (!za) {
        zip_source_free(source);  // the kept reference
        throw refused(&error);
    }
    zip_error_fini(&error);
    std::unique_ptr<ZipArchive> archive(new ZipArchive(za, path));
    // The object now owns the extra reference. It is released in Commit once the bytes are read
    // back, or in the destructor if Commit does not get that far.
    archive->written_ = source;
    return archive;
}

ZipArchive::~ZipArchive() {
    // Discarding drops the queued changes without writing them. After a successful zip_close the
    // handle is already freed and za_ is null, so it is not released twice.
    if (za_) zip_discard(za_);
    if (written_) zip_source_free(written_);
}

// Turns the last error stored in za_ into an exception and does not return. It must directly
// follow the failed libzip call, before another call on the handle replaces that error. Password
// failures get their own type so that a caller can ask for the password again.
void ZipArchive::raise(const QString& what) const {
    zip_error_t* error = zip_get_error(za_);
    const QString why = reasonOf(error);
    if (isPasswordError(zip_error_code_zip(error)))
        throw ZipPasswordError(QStringLiteral("Mot de passe incorrect pour l'archive %1.").arg(shown(path_)));
    throw ZipError(QStringLiteral("%1 (%2) : %3").arg(what, shown(path_), why));
}

// Lists the entries in archive order. Since deleted ones are skipped, a position in the result is
// not a libzip index: after removing index 1 of three entries, the second element describes index
// 2. Use IndexOf to get an index.
std::vector<ZipEntryInfo> ZipArchive::Entries() const {
    std::vector<ZipEntryInfo> out;
    const zip_int64_t n = zip_get_num_entries(za_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) != 0)
            continue;  // deleted
        ZipEntryInfo e;
        e.name = QString::fromUtf8(st.name);
        e.size = clampedSize(st.size);
        e.compressedSize = clampedSize(st.comp_size);
        e.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
        e.encryption = encryptionOf(st.encryption_method);
        zip_uint32_t length = 0;
        const char* c = zip_file_get_comment(za_, static_cast<zip_uint64_t>(i), &length, ZIP_FL_ENC_GUESS);
        if (c) e.comment = QString::fromUtf8(c, static_cast<qsizetype>(length));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za_, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // For entries made on Unix the high 16 bits hold the file mode, and the mask keeps its
            // type. 0x81A40000 gives mode 0100644, type 0100000, a regular file; 0xA1FF0000 gives
            // 0120777, type 0120000, a symbolic link. A type of 0 means that none was recorded and
            // is not held against the entry.
            const zip_uint32_t type = (attributes >> 16) & 0170000u;
            e.notRegularFile = type != 0 && type != 0100000u;
        }
        // A trailing slash marks a directory in a zip, whichever system made the entry and even
        // without Unix attributes.
        if (e.name.endsWith(QLatin1Char('/'))) e.notRegularFile = true;
        out.push_back(std::move(e));
    }
    return out;
}

// An exact match wins over one that differs by case; -1 means neither exists. Adding, replacing,
// removing and reading all go through this lookup, so they agree on which entry a name stands for.
int ZipArchive::IndexOf(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t exact = zip_name_locate(za_, utf8.constData(), ZIP_FL_ENC_GUESS);
    if (exact >= 0) return static_cast<int>(exact);
    const zip_int64_t anyCase = zip_name_locate(za_, utf8.constData(), ZIP_FL_ENC_GUESS | ZIP_FL_NOCASE);
    return anyCase >= 0 ? static_cast<int>(anyCase) : -1;
}

int ZipArchive::requireIndex(const QString& name) const {
    const int i = IndexOf(name);
    if (i < 0)
        throw ZipError(QStringLiteral("L'archive %1 ne contient pas le fichier %2.").arg(shown(path_), name));
    return i;
}

// Holds the whole entry in memory, bounded by limits.maxEntrySize through ReadChunks. On a failure
// the exception discards the partial data, so a caller receives a complete entry or nothing.
QByteArray ZipArchive::Read(const QString& name, const QByteArray& password, const ZipLimits& limits) const {
    QByteArray data;
    ReadChunks(name, password, limits,
               [&data](const char* chunk, qint64 size) { data.append(chunk, static_cast<qsizetype>(size)); });
    return data;
}

// Passes chunks to the sink before the entry is known to be good: the checksum and the final
// length are only settled at the end of the data. A sink must therefore keep what it gets
// provisional until this method returns, as extraction does with temporary files.
qint64 ZipArchive::ReadChunks(const QString& name, const QByteArray& password, const ZipLimits& limits,
                              const std::function<void(const char*, qint64)>& sink) const {
    const auto index = static_cast<zip_uint64_t>(requireIndex(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za_, index, 0, &st) != 0) raise(QStringLiteral("Lecture de %1 impossible").arg(name));
    // Both sizes must really be recorded. An unset one would keep the 0 from zip_stat_init, which
    // would pass the size limit or distort the ratio.
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
        throw ZipError(QStringLiteral("Taille inconnue pour le fichier %1 de l'archive %2 : archive refusée.")
                           .arg(name, shown(path_)));
    const qint64 declared = clampedSize(st.size);
    checkDeclaredSize(path_, name, declared, clampedSize(st.comp_size), limits);
    // Kept for later as well: it decides how the entry is opened and also whether a checksum
    // failure is blamed on the password.
    const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    // An empty password is passed as null, which libzip answers with ZIP_ER_NOPASSWD; raise then
    // turns that into a ZipPasswordError. The unique_ptr closes the entry on each way out,
    // including an exception from the sink.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        encrypted ? zip_fopen_index_encrypted(za_, index, 0, password.isEmpty() ? nullptr : password.constData())
                  : zip_fopen_index(za_, index, 0),
        zip_fclose);
    if (!file) raise(QStringLiteral("Lecture de %1 impossible").arg(name));
    // Errors met while reading are stored in the entry's handle, not in the archive's, so raise
    // would look in the wrong place here. The lambda throws on both of its paths, so the loop does
    // not continue after it.
    const auto readError = [&]() {
        zip_error_t* error = zip_file_get_error(file.get());
        const int code = zip_error_code_zip(error);
        // With the traditional scheme a wrong password can pass the one-byte check and only show
        // as a bad checksum or as data the decompressor cannot read.
        if (isPasswordError(code) || (encrypted && (code == ZIP_ER_CRC || code == ZIP_ER_ZLIB)))
            throw ZipPasswordError(QStringLiteral("Mot de passe incorrect pour l'archive %1.").arg(shown(path_)));
        throw ZipError(QStringLiteral("Lecture de %1 dans l'archive %2 impossible : %3")
                           .arg(name, shown(path_), reasonOf(error)));
    };
    std::vector<char> buffer(kChunk);
    qint64 count = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0) readError();
        if (got == 0) break;
        // The declared size was checked against the limits; counting against it bounds the
        // bytes passed on even when the archive lies about them.
        count += got;
        // Checked before the sink is called, so the excess is not passed on. With 300000 bytes
        // declared, a first chunk of 262144 is accepted; a second one of 50000 brings the count to
        // 312144 and is refused whole.
        if (count > declared)
            throw ZipError(QStringLiteral("Le fichier %1 de l'archive %2 contient plus de données que sa "
                                          "taille déclarée (%3 octets) : archive refusée.")
                               .arg(name, shown(path_))
                               .arg(declared));
        sink(buffer.data(), got);
    }
    // Also catches an entry that ends early without a read error, so the returned count equals the
    // declared size.
    if (count != declared)
        throw ZipError(QStringLiteral("Le fichier %1 de l'archive %2 contient moins de données (%3 octets) que "
                                      "sa taille déclarée (%4 octets) : archive refusée.")
                           .arg(name, shown(path_))
                           .arg(count)
                           .arg(declared));
    return count;
}

void ZipArchive::AddData(const QString& name, const QByteArray& data, const ZipWriteOptions& options) {
    if (name.isEmpty())
        throw ZipError(QStringLiteral("Nom d'entrée vide pour l'archive %1.").arg(shown(path_)));
    // libzip reads the data only when Commit closes the archive, by which time the caller's array
    // may be gone, hence the copy. At least one byte is requested because malloc(0) may return
    // null, which would look like a lack of memory for an empty entry.
    void* copy = std::malloc(static_cast<size_t>(std::max<qsizetype>(data.size(), 1)));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
    zip_source_t* source = zip_source_buffer(za_, copy, static_cast<zip_uint64_t>(data.size()), 1);
    // Without a source nothing has taken over the copy, so it is freed here. After success the
    // source frees it.
    if (!source) {
        std::free(copy);
        raise(QStringLiteral("Ajout de %1 impossible").arg(name));
    }
    addSource(name, source, options);
}

// Takes over the source: libzip owns it once the entry is added or replaced, and it is freed here
// if that call fails. A name that matches an entry whatever its case replaces it, and the entry
// keeps its old spelling: adding "A.TXT" to an archive holding "a.txt" leaves one entry, "a.txt".
void ZipArchive::addSource(const QString& name, zip_source_t* source, const ZipWriteOptions& options) {
    const int existing = IndexOf(name);
    zip_int64_t index = -1;
    if (existing >= 0) {
        index = existing;
        if (zip_file_replace(za_, static_cast<zip_uint64_t>(existing), source, 0) != 0) {
            zip_source_free(source);
            raise(QStringLiteral("Remplacement de %1 impossible").arg(name));
        }
    } else {
        index = zip_file_add(za_, name.toUtf8().constData(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            raise(QStringLiteral("Ajout de %1 impossible").arg(name));
        }
    }
    const auto i = static_cast<zip_uint64_t>(index);
    // Keeps the level within deflate's range: 12 becomes 9, and 0, which libzip would take as its
    // default level, becomes 1.
    const int level = std::clamp(options.compressionLevel, 1, 9);
    if (zip_set_file_compression(za_, i, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) != 0)
        raise(QStringLiteral("Compression de %1 impossible").arg(name));
    if (options.encryption != ZipEncryption::None) {
        const zip_uint16_t method = methodOf(options.encryption);
        // The second argument asks about encrypting rather than decrypting; which methods are
        // available depends on how libzip was built. The entry is already in the open archive at
        // this point, so an exception here is meant to end the work on it: ZipFiles lets it pass
        // and does not reach Commit.
        if (!zip_encryption_method_supported(method, 1))
            throw ZipError(
                QStringLiteral("Méthode de chiffrement non disponible pour l'archive %1.").arg(shown(path_)));
        if (options.password.isEmpty())
            throw ZipPasswordError(QStringLiteral("Mot de passe manquant pour chiffrer %1.").arg(name));
        if (zip_file_set_encryption(za_, i, method, options.password.constData()) != 0)
            raise(QStringLiteral("Chiffrement de %1 impossible").arg(name));
    }
    // An empty comment makes no call at all; clearing one takes a direct call to SetEntryComment.
    if (!options.comment.isEmpty()) SetEntryComment(name, options.comment);
}

void ZipArchive::AddFile(const QString& name, const QString& sourcePath, const ZipWriteOptions& options) {
    // Opened only to find an unreadable file now, with the system's reason. libzip reads the
    // contents by path when the archive is closed, so the file must stay in place and unchanged
    // until Commit.
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw ZipError(QStringLiteral("Lecture du fichier %1 impossible : %2")
                           .arg(shown(sourcePath), file.errorString()));
    if (name.isEmpty())
        throw ZipError(QStringLiteral("Nom d'entrée vide pour l'archive %1.").arg(shown(path_)));
    // A file source carries the file's own date to the entry. Setting the date after the entry was
    // added would leave the encryption's check byte made from another time: the archive would then
    // refuse its own password.
    zip_source_t* source = zip_source_file(za_, QFile::encodeName(sourcePath).constData(), 0, -1);
    if (!source) raise(QStringLiteral("Ajout de %1 impossible").arg(name));
    addSource(name, source, options);
}

void ZipArchive::Remove(const QString& name) {
    // The entry is only marked as deleted until Commit. The indexes of the others do not move, and
    // Entries skips the gap.
    if (zip_delete(za_, static_cast<zip_uint64_t>(requireIndex(name))) != 0)
        raise(QStringLiteral("Suppression de %1 impossible").arg(name));
}

void ZipArchive::SetEntryComment(const QString& name, const QString& comment) {
    const QByteArray c = comment.toUtf8();
    // A null pointer removes the comment, which is what an empty string asks for.
    if (zip_file_set_comment(za_, static_cast<zip_uint64_t>(requireIndex(name)),
                             c.isEmpty() ? nullptr : c.constData(), static_cast<zip_uint16_t>(c.size()),
                             ZIP_FL_ENC_GUESS) != 0)
        raise(QStringLiteral("Commentaire de %1 impossible").arg(name));
}

QString ZipArchive::EntryComment(const QString& name) const {
    zip_uint32_t length = 0;
    const char* c =
        zip_file_get_comment(za_, static_cast<zip_uint64_t>(requireIndex(name)), &length, ZIP_FL_ENC_GUESS);
    return c ? QString::fromUtf8(c, static_cast<qsizetype>(length)) : QString();
}

void ZipArchive::SetArchiveComment(const QString& comment) {
    const QByteArray c = comment.toUtf8();
    // As for an entry, null clears the archive's comment; the change reaches the file at Commit.
    if (zip_set_archive_comment(za_, c.isEmpty() ? nullptr : c.constData(),
                                static_cast<zip_uint16_t>(c.size())) != 0)
        raise(QStringLiteral("Commentaire de l'archive impossible"));
}

QString ZipArchive::ArchiveComment() const {
    int length = 0;
    const char* c = zip_get_archive_comment(za_, &length, ZIP_FL_ENC_GUESS);
    // Having no comment and having an empty one both give an empty string.
    return c ? QString::fromUtf8(c, length) : QString();
}

void ZipArchive::Commit() {
    if (zip_get_num_entries(za_, 0) == 0)
        throw ZipError(QStringLiteral("L'archive %1 ne contiendrait aucun fichier.").arg(shown(path_)));
    if (!written_) throw ZipError(QStringLiteral("L'archive %1 est ouverte en lecture seule.").arg(shown(path_)));
    // The queued sources are read, compressed and encrypted during this call, so a file that
    // vanished since AddFile shows up here. On failure the handle stays valid, which lets raise
    // read its error and the destructor discard it.
    if (zip_close(za_) != 0) raise(QStringLiteral("Écriture de l'archive impossible"));
    // zip_close has freed the handle. A successful Commit ends the use of this object, since the
    // other methods pass za_ to libzip without testing it.
    za_ = nullptr;
    // The finished archive, read back from the memory it was made in.
    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    bool read = zip_source_stat(written_, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(written_) == 0;
    if (read) {
        bytes.resize(static_cast<qsizetype>(st.size));
        zip_uint64_t done = 0;
        // One read may return less than was asked, so the loop goes on from where it stopped. A
        // return of 0 before the full size counts as a failure; otherwise the loop would never
        // end.
        while (read && done < st.size) {
            const zip_int64_t n = zip_source_read(written_, bytes.data() + done, st.size - done);
            if (n <= 0) read = false;
            else done += static_cast<zip_uint64_t>(n);
        }
        zip_source_close(written_);
    }
    zip_source_free(written_);
    written_ = nullptr;
    if (!read) throw ZipError(QStringLiteral("Écriture de l'archive impossible (%1)").arg(shown(path_)));
    try {
        // The target path is first written here, when the complete archive is in bytes; earlier
        // failures leave the file there untouched. The error is rethrown as a ZipError that keeps
        // the disk-full flag, so callers have one family of errors to handle.
        file::WriteWholeFile(path_, {QByteArrayView(bytes)});
    } catch (const file::FileWriteError& e) {
        throw ZipError(e.text(), e.diskFull());
    }
}

void ZipFiles(const QString& zipPath, const QString& folder, const QStringList& files,
              const ZipWriteOptions& options) {
    // An archive already at zipPath is not read and is replaced only by the final Commit, so a
    // refused name or an unreadable file leaves it as it was.
    auto archive = ZipArchive::Open(zipPath, ZipArchive::Mode::Create);
    const QDir dir(folder);
    for (const QString& f : files) {
        if (!IsBareFileName(f))
            throw ZipError(QStringLiteral("Nom de fichier refusé dans une archive : « %1 ».").arg(f));
        // The entry takes the name from the list even if the file on disk is spelled with another
        // case: "DATA.TXT" can be read from "data.txt" and is stored as "DATA.TXT".
        archive->AddFile(f, existingNoCase(dir, f), options);
    }
    archive->Commit();
}

namespace {

// The files one extraction writes into its folder. The folder is opened once and every file is
// made relative to that handle without following links, so neither a link planted at a target's
// name nor one at a temporary name redirects a write. Until Commit, entries live in temporary
// files; whatever was not committed is removed when the writer goes.
class FolderWriter {
  public:
    FolderWriter(const QString& folder, const QString& zipPath) : folder_(folder), zipPath_(zipPath) {
        dir_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir_ < 0) throw ZipError(QStringLiteral("Dossier introuvable : %1").arg(shown(folder)));
    }
    ~FolderWriter() {
        // Still open only if an exception came between Begin and Finish. The temporaries are
        // removed relative to dir_, so that handle has to be closed last. After a successful
        // Commit the list is empty and nothing is unlinked.
        if (fd_ >= 0) ::close(fd_);
        for (const Pending& p : pending_) ::unlinkat(dir_, p.temporary.constData(), 0);
        ::close(dir_);
    }
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    // Starts the file of entry `name`: over the existing file of that name whatever its case,
    // which must be a regular file.
    void Begin(const QString& name) {
        Pending p;
        p.shownName = existingName(name);
        p.target = QFile::encodeName(p.shownName);
        struct stat st;
        mode_t mode = 0666;
        // AT_SYMLINK_NOFOLLOW examines the link itself; following it would report its target and
        // hide the link from the test below.
        if (::fstatat(dir_, p.target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode))
                throw ZipError(QStringLiteral("Le fichier %1 est un lien symbolique : extraction de l'archive %2 "
                                              "refusée.")
                                   .arg(shown(path(p)), shown(zipPath_)));
            if (!S_ISREG(st.st_mode))
                throw ZipError(QStringLiteral("%1 n'est pas un fichier ordinaire : extraction de l'archive %2 "
                                              "refusée.")
                                   .arg(shown(path(p)), shown(zipPath_)));
            // Remembered for Commit, which swaps with an existing target but must not overwrite
            // anything for a new one. The permissions of the old file are carried over to the new
            // one.
            p.replaces = true;
            mode = st.st_mode & 07777;
        }
        // Runs only while no file is open, so each Begin must follow the Finish of the previous
        // one. O_EXCL refuses a name already taken, and another random one is then tried, up to 17
        // in all; a different error fails at once. The temporary sits in the target folder so that
        // a rename can put it in place, and 0600 keeps it private until its mode is set.
        for (int attempt = 0; fd_ < 0; ++attempt) {
            p.temporary = "." + p.target + "." +
                          QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
            fd_ = ::openat(dir_, p.temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0600);
            if (fd_ < 0 && (errno != EEXIST || attempt >= 16)) fail(p);
        }
        // Recorded as soon as the file exists, so the destructor removes it even if setting the
        // mode fails.
        pending_.push_back(p);
        // The mode of the file replaced, or the usual one under the umask for a new file.
        if (!p.replaces) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            // fchmod ignores the umask, so it is applied by hand: 0666 under a umask of 0022
            // becomes 0644.
            mode &= ~mask;
        }
        if (::fchmod(fd_, mode) != 0) fail(p);
    }

    void Write(const char* data, qint64 size) {
        while (size > 0) {
            // A write may take only part of the data, so pointer and size advance by what was
            // really written. One interrupted by a signal before writing anything is simply
            // repeated.
            const ssize_t done = ::write(fd_, data, static_cast<size_t>(size));
            if (done < 0) {
                if (errno == EINTR) continue;
                fail(pending_.back());
            }
            data += done;
            size -= done;
        }
    }

    void Finish() {
        // The contents are forced to disk before Commit gives them their final name, so a crash
        // after the rename does not leave an empty or partial file under it.
        const bool synced = ::fsync(fd_) == 0;
        const int closed = ::close(fd_);
        // Cleared even when close reports an error, so the destructor does not close the same
        // number again; it also allows the next Begin.
        fd_ = -1;
        if (!synced || closed != 0) fail(pending_.back());
    }

    // Puts every finished file in place of its target. A target that exists is swapped with its
    // temporary, so that the previous file can be put back if a later one fails.
    QStringList Commit() {
        // Expects Finish to have been called for each file. After the loop, done is the number of
        // files in place, and also the index of the one that failed if it stopped early.
        size_t done = 0;
        std::vector<bool> swapped(pending_.size(), false);
        for (; done < pending_.size(); ++done) {
            const Pending& p = pending_[done];
            int result = -1;
            if (p.replaces) {
                result = ::renameat2(dir_, p.temporary.constData(), dir_, p.target.constData(), RENAME_EXCHANGE);
                if (result == 0) swapped[done] = true;
                else if (errno == EINVAL || errno == ENOSYS)  // a file system that cannot swap
                    result = ::renameat(dir_, p.temporary.constData(), dir_, p.target.constData());
            } else {
                // RENAME_NOREPLACE fails if something took the name since Begin found it free, and
                // the whole extraction is then undone instead of overwriting it.
                result = ::renameat2(dir_, p.temporary.constData(), dir_, p.target.constData(), RENAME_NOREPLACE);
                if (result != 0 && (errno == EINVAL || errno == ENOSYS))
                    result = ::renameat(dir_, p.temporary.constData(), dir_, p.target.constData());
            }
            if (result != 0) break;
        }
        if (done < pending_.size()) {
            // Saved because the undoing calls below may change errno, which fail reads for its
            // message.
            const int error = errno;
            const Pending failed = pending_[done];
            // Undoes what was put in place: previous files swapped back, new files removed.
            for (size_t i = 0; i < done; ++i) {
                const Pending& p = pending_[i];
                // With three files and a failure on the third, done is 2 and the first two are
                // undone. Swapping back matters for the cleanup too: the temporary names hold the
                // new contents again, so the destructor deletes those and not the previous files.
                if (swapped[i])
                    ::renameat2(dir_, p.temporary.constData(), dir_, p.target.constData(), RENAME_EXCHANGE);
                else if (!p.replaces)
                    ::unlinkat(dir_, p.target.constData(), 0);
            }
            errno = error;
            fail(failed);
        }
        QStringList written;
        for (size_t i = 0; i < pending_.size(); ++i) {
            // A swapped temporary now holds the previous file.
            if (swapped[i]) ::unlinkat(dir_, pending_[i].temporary.constData(), 0);
            written << path(pending_[i]);
        }
        // Nothing is left to clean up, and the destructor must not go through these names again.
        pending_.clear();
        return written;
    }

  private:
    // One file of the extraction. The target is the shown name in the file system's encoding, used
    // for the system calls, while the shown name serves messages and returned paths.
    struct Pending {
        QString shownName;
        QByteArray target;
        QByteArray temporary;
        bool replaces = false;
    };

    QString path(const Pending& p) const { return QDir(folder_).filePath(p.shownName); }

    [[noreturn]] void fail(const Pending& p) const {
        // Reads errno, so it has to be called before anything else can overwrite the error being
        // reported.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        throw ZipError(QStringLiteral("Écriture du fichier %1 impossible : %2").arg(shown(path(p)), why));
    }

    // The name of the folder's entry matching `name`, exactly or else whatever its case; `name`
    // when there is none. Links count as entries: they are refused, not looked through.
    QString existingName(const QString& name) const {
        struct stat st;
        if (::fstatat(dir_, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
        // A second handle is opened because closedir closes the one given to fdopendir, and dir_
        // must stay open for the rest of the extraction.
        const int listed = ::openat(dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listed < 0) return name;
        DIR* d = ::fdopendir(listed);
        // fdopendir takes over the handle only when it succeeds, so a failure leaves it to be
        // closed here.
        if (!d) {
            ::close(listed);
            return name;
        }
        QString found = name;
        while (const dirent* e = ::readdir(d)) {
            const QString candidate = QFile::decodeName(e->d_name);
            if (candidate.compare(name, Qt::CaseInsensitive) == 0) {
                found = candidate;
                break;
            }
        }
        ::closedir(d);
        return found;
    }

    QString folder_;
    QString zipPath_;
    int dir_ = -1;
    // Holds -1 between Finish and the next Begin; Begin and the destructor test it to know whether
    // a file is open.
    int fd_ = -1;
    // In order of extraction. The last element is the file being written, which Write and Finish
    // name in their errors.
    std::vector<Pending> pending_;
};

}  // namespace

QStringList ExtractFiles(const QString& zipPath, const QString& targetFolder, const QByteArray& password,
                         const QStringList& expected, const ZipLimits& limits) {
    auto archive = ZipArchive::Open(zipPath, ZipArchive::Mode::Read);
    const std::vector<ZipEntryInfo> entries = archive->Entries();
    // Every name and every declared size is checked before anything is written.
    for (size_t i = 0; i < entries.size(); ++i) {
        // Applies to the whole archive, so one refused name stops the extraction even if that
        // entry was not asked for.
        if (!IsBareFileName(entries[i].name))
            throw ZipError(QStringLiteral("L'archive %1 contient une entrée refusée : « %2 » "
                                          "(seuls des noms de fichiers simples sont admis).")
                               .arg(shown(zipPath), entries[i].name));
        // Names that differ only by case count as the same, because the folder writer matches
        // existing files that way: "A.txt" and "a.txt" could end up on one target.
        for (size_t j = 0; j < i; ++j)
            if (entries[j].name.compare(entries[i].name, Qt::CaseInsensitive) == 0)
                throw ZipError(QStringLiteral("L'archive %1 contient deux fois le fichier %2.")
                                   .arg(shown(zipPath), entries[i].name));
    }
    // Points into entries, which must therefore outlive this list and stay unchanged.
    std::vector<const ZipEntryInfo*> selected;
    qint64 total = 0;
    for (const ZipEntryInfo& e : entries) {
        // An empty list selects all entries. An expected name that the archive lacks raises no
        // error here; the returned paths tell what was written.
        if (!expected.isEmpty() && !expected.contains(e.name, Qt::CaseInsensitive)) continue;
        checkDeclaredSize(zipPath, e.name, e.size, e.compressedSize, limits);
        // Compares with the room left rather than adding first, which could overflow. With a limit
        // of 100 and 70 already counted, 30 remain and an entry of 40 is refused.
        if (e.size > limits.maxTotalSize - total)
            throw ZipError(QStringLiteral("Les fichiers de l'archive %1 dépassent ensemble la taille admise "
                                          "(%2 octets au plus) : archive refusée.")
                               .arg(shown(zipPath))
                               .arg(limits.maxTotalSize));
        total += e.size;
        selected.push_back(&e);
    }
    // Created after the checks, so a refused archive does not touch the folder. If reading an
    // entry fails later, for example on a wrong password, its destructor removes the temporaries
    // written so far.
    FolderWriter writer(targetFolder, zipPath);
    for (const ZipEntryInfo* e : selected) {
        writer.Begin(e->name);
        archive->ReadChunks(e->name, password, limits,
                            [&writer](const char* data, qint64 size) { writer.Write(data, size); });
        writer.Finish();
    }
    // The targets change only here, once all selected entries have been read in full and checked.
    return writer.Commit();
}

}  // namespace qor::zip
