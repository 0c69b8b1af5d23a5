/*
 * Mounts a tiny tmpfs on a fresh temporary folder and writes one filler file until the system
 * refuses more, then cuts that file back by the room asked for. The constructor does not throw: it
 * stops at the first failed step and stores a reason, which makes ready() false. The destructor
 * undoes only as much as was set up.
 */
#include "platform/file/testing/full_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace qor::file::testing {

namespace {

const char* const kFiller = "remplissage";

QString systemError(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

}  // namespace

FullDisk::FullDisk(qint64 roomLeft) {
    if (::geteuid() != 0) {
        reason_ = QStringLiteral("mounting a small full file system needs root");
        return;
    }
    // mkdtemp replaces the X's in place, so from then on this buffer holds the real folder name.
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/qor-disque-plein-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        reason_ = QStringLiteral("no temporary folder: ") + systemError(errno);
        return;
    }
    path_ = QFile::decodeName(pattern);
    if (::mount("tmpfs", pattern.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0777") != 0) {
        reason_ = QStringLiteral("cannot mount a tmpfs here: ") + systemError(errno);
        return;
    }
    mounted_ = true;
    const QByteArray filler = pattern + "/" + kFiller;
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason_ = QStringLiteral("cannot fill the tmpfs: ") + systemError(errno);
        return;
    }
    const std::vector<char> block(4096, 'x');
    off_t filled = 0;
    for (;;) {
        // A short write still counts and the loop goes on; only an error other than EINTR ends it.
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n > 0) {
            filled += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // ENOSPC: full to its last block
    }
    // With 65536 bytes filled and 8192 asked for, the filler shrinks to 57344. The max keeps the
    // length from going negative.
    if (roomLeft > 0 && ::ftruncate(fd, std::max<off_t>(0, filled - static_cast<off_t>(roomLeft))) != 0)
        reason_ = QStringLiteral("cannot free room on the tmpfs: ") + systemError(errno);
    ::close(fd);
}

FullDisk::~FullDisk() {
    if (path_.isEmpty()) return;
    const QByteArray folder = QFile::encodeName(path_);
    // MNT_DETACH lets the unmount succeed even if a file in the folder is still open.
    if (mounted_) ::umount2(folder.constData(), MNT_DETACH);
    ::rmdir(folder.constData());
}

QString FullDisk::filePath(const QString& name) const { return QDir(path_).filePath(name); }

QStringList FullDisk::leftFiles() const {
    QStringList left = QDir(path_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.removeAll(QString::fromLatin1(kFiller));
    return left;
}

}  // namespace qor::file::testing
