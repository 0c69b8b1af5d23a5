/*
 * Lets one process at a time hold a lock file, and lets later starts signal it through a Unix
 * socket beside that file. IsFirstInstance takes the lock, which ListenForOtherStarts needs before
 * it opens the socket; a start that is refused the lock can call NotifyFirstInstance. The
 * connection itself is the message: no data passes. ReleaseMutex, also run by the destructor,
 * undoes both.
 */
#include "framework/instance_controller.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qor {

TInstanceController::TInstanceController(QString mutexName) : name_(std::move(mutexName)) {}

TInstanceController::~TInstanceController() { ReleaseMutex(); }

namespace {

// The address of the first instance's socket, beside its lock file; false when the path does not fit.
bool socketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray p = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // Room must remain for the closing zero left by memset: in Linux's 108-byte sun_path, a path
    // of 107 bytes fits and one of 108 does not.
    if (p.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, p.constData(), static_cast<size_t>(p.size()));
    return true;
}

}  // namespace

QString TInstanceController::SocketPath() const {
    QString path = LockPath();
    path.chop(5);  // ".lock"
    return path + QStringLiteral(".sock");
}

void TInstanceController::ListenForOtherStarts(std::function<void()> onStart) {
    if (fd_ < 0 || listenFd_ >= 0) return;
    sockaddr_un address;
    const QString path = SocketPath();
    if (!socketAddress(path, address)) return;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return;
    // The name is ours (the lock is held): a socket left by an instance that died is replaced.
    ::unlink(address.sun_path);
    // bind creates the socket file, so the mask keeps it to its owner; umask holds for the whole
    // process and is put back at once.
    const mode_t previous = ::umask(077);
    const bool bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    if (!bound || ::listen(s, 4) != 0) {
        ::close(s);
        return;
    }
    listenFd_ = s;
    onStart_ = std::move(onStart);
    notifier_ = std::make_unique<QSocketNotifier>(s, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        // One activation may cover several waiting starts: accept until the non-blocking socket
        // has none left, with one onStart_ call per connection.
        for (;;) {
            const int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) break;
            ::close(c);
            if (onStart_) onStart_();
        }
    });
}

// True means the connection was queued, not that the first instance has already run its onStart_.
bool TInstanceController::NotifyFirstInstance() const {
    sockaddr_un address;
    if (!socketAddress(SocketPath(), address)) return false;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    const bool told = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return told;
}

QString TInstanceController::LockPath() const {
    QString dir = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::tempPath() + QStringLiteral("/qor-%1").arg(::getuid());
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir + QLatin1Char('/') + name_ + QStringLiteral(".lock");
}

bool TInstanceController::IsFirstInstance() {
    // A flock lock belongs to the opened file, so opening it again here would be refused by our
    // own lock.
    if (fd_ >= 0) return true;
    const QByteArray path = QFile::encodeName(LockPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;  // no lock possible: never keep the user out
    // The kernel drops the lock when its holder dies, so a leftover lock file blocks nobody;
    // LOCK_NB answers at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void TInstanceController::CreateMutex() { IsFirstInstance(); }

void TInstanceController::ReleaseMutex() {
    if (listenFd_ >= 0) {
        // The notifier goes before the descriptor it watches. The socket file is removed while the
        // lock is still held, so that it cannot be the socket of a new first instance.
        notifier_.reset();
        ::close(listenFd_);
        listenFd_ = -1;
        ::unlink(QFile::encodeName(SocketPath()).constData());
    }
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace qor
