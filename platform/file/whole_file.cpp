/*
 * Writes a file through a QSaveFile and turns each failed step into a FileWriteError carrying the
 * path and a reason. The constructor opens the temporary file, write() adds bytes, and commit()
 * flushes, syncs, compares sizes and renames, in that order. Failures after the opening go through
 * fail(), which picks the kind, discards the temporary file and throws. The flag done_, set by a
 * commit or a failure, tells the destructor that nothing is left to cancel.
 */
#include "platform/file/whole_file.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace qor::file {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The reason is left out of the disk-full message; it stays available through reason().
QString messageFor(FileWriteError::Kind kind, const QString& path, const QString& reason) {
    if (kind == FileWriteError::Kind::DiskFull)
        return QStringLiteral("Espace disque insuffisant : le fichier « %1 » n'a pas pu être écrit.").arg(shown(path));
    return QStringLiteral("Écriture du fichier %1 impossible : %2").arg(shown(path), reason);
}

bool noRoomErrno(int e) { return e == ENOSPC || e == EDQUOT; }

// True when the file system of `path`'s folder has no block left for an ordinary user: what a
// refused write means there whatever the error the layers above reported.
bool folderIsFull(const QString& path) {
    struct statvfs vfs {};
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::statvfs(folder.constData(), &vfs) == 0 && vfs.f_bavail == 0;
}

}  // namespace

// toStdString() gives UTF-8, which text() relies on when it decodes what().
FileWriteError::FileWriteError(Kind kind, const QString& path, const QString& reason)
    : std::runtime_error(messageFor(kind, path, reason).toStdString()), kind_(kind), path_(path), reason_(reason) {}

WholeFile::WholeFile(const QString& path) : path_(path), file_(path) {
    // Cleared so that a value left by an earlier call is not taken for the cause of a failed open.
    errno = 0;
    if (!file_.open(QIODevice::WriteOnly)) {
        const int e = errno;
        const auto kind = noRoomErrno(e) ? FileWriteError::Kind::DiskFull : FileWriteError::Kind::CannotCreate;
        throw FileWriteError(kind, path_, file_.errorString());
    }
}

WholeFile::~WholeFile() {
    if (!done_) file_.cancelWriting();  // QSaveFile then removes its temporary file
}

void WholeFile::write(QByteArrayView bytes) {
    if (file_.write(bytes.data(), bytes.size()) != bytes.size()) fail(errno);
}

void WholeFile::commit() {
    if (done_) return;
    // Catches an earlier failed write, above all one made through device(). The 0 says that errno
    // no longer belongs to it.
    if (file_.error() != QFileDevice::NoError) fail(0);
    errno = 0;
    // Flushed before the fsync, which only covers bytes already handed to the system and not those
    // in Qt's buffer.
    if (!file_.flush()) fail(errno);
    if (::fsync(file_.handle()) != 0) fail(errno);
    struct stat st {};
    if (::fstat(file_.handle(), &st) != 0) fail(errno);
    // With 3000 bytes written the position is 3000; a size of 2000 on disk would stop here, before
    // the rename.
    if (st.st_size != file_.pos()) fail(0);
    if (!file_.commit()) fail(errno);
    done_ = true;
}

void WholeFile::fail(int systemError) {
    // Both the kind and the reason are read before cancelWriting(), which puts an error of its own
    // on the file.
    const bool full = file_.error() == QFileDevice::ResourceError || noRoomErrno(systemError) || folderIsFull(path_);
    QString reason = file_.error() != QFileDevice::NoError ? file_.errorString()
                     : systemError != 0                   ? QString::fromLocal8Bit(std::strerror(systemError))
                                                          : QStringLiteral("fichier incomplet");
    // Removes the temporary file now: the failed file never takes the target's name.
    if (file_.isOpen()) {
        // cancelWriting() only marks the file; the commit() after it discards the temporary file.
        file_.cancelWriting();
        file_.commit();
    }
    done_ = true;
    throw FileWriteError(full ? FileWriteError::Kind::DiskFull : FileWriteError::Kind::CannotWrite, path_, reason);
}

void WriteWholeFile(const QString& path, std::initializer_list<QByteArrayView> parts) {
    WholeFile file(path);
    // When there are no parts, or only empty ones, the commit still puts an empty file in place.
    for (QByteArrayView part : parts)
        if (!part.isEmpty()) file.write(part);
    file.commit();
}

void CopyWholeFile(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw FileWriteError(FileWriteError::Kind::CannotWrite, target, in.errorString());
    // The source is read whole into memory before the target is touched, so a read error leaves
    // the target alone.
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw FileWriteError(FileWriteError::Kind::CannotWrite, target, in.errorString());
    WriteWholeFile(target, {QByteArrayView(bytes)});
}

}  // namespace qor::file
