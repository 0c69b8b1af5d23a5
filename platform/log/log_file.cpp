#include "platform/log/log_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::log {

namespace {

std::mutex& secretsMutex() {
    static std::mutex m;
    return m;
}

std::vector<QString>& secrets() {
    static std::vector<QString> s;
    return s;
}

// Entries name users and carry error details: the log is for its owner's eyes only. Its folder is
// owner-only (0700) and every file in it, rotated ones included, is owner-only (0600). Modes found
// wider (a folder or file made by an older version, or by hand) are tightened; a folder or file
// that belongs to someone else is not used.
constexpr mode_t kFolderMode = S_IRWXU;
constexpr mode_t kFileMode = S_IRUSR | S_IWUSR;

bool ownedByMe(const struct stat& st) { return st.st_uid == ::geteuid(); }

// Creates the folder (and missing parents, owner-only as well) and makes the folder itself owner-only.
bool makePrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        if (errno != ENOENT) return false;
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent != folder && !QFileInfo::exists(parent) && !makePrivateFolder(parent)) return false;
        if (::mkdir(path.constData(), kFolderMode) != 0 && errno != EEXIST) return false;
        if (::stat(path.constData(), &st) != 0) return false;
    }
    if (!S_ISDIR(st.st_mode) || !ownedByMe(st)) return false;
    if ((st.st_mode & 07777) != kFolderMode && ::chmod(path.constData(), kFolderMode) != 0) return false;
    return true;
}

// A rotated file that exists is made owner-only; a symbolic link is left alone (never written).
void tightenFile(const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || !ownedByMe(st)) return;
    if ((st.st_mode & 07777) != kFileMode) ::chmod(path.constData(), kFileMode);
}

// Opens the log for appending, created owner-only; never through a symbolic link, never a file of
// someone else's. -1 when it cannot.
int openPrivateForAppend(const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ownedByMe(st) ||
        ((st.st_mode & 07777) != kFileMode && ::fchmod(fd, kFileMode) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool appendAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

QString oneLine(QString s) {
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return s;
}

}  // namespace

QString levelName(Level level) {
    switch (level) {
        case Level::User:
            return QStringLiteral("USER");
        case Level::Information:
            return QStringLiteral("INFO");
        case Level::Error:
            return QStringLiteral("ERROR");
        case Level::System:
            return QStringLiteral("SYSTEM");
        case Level::Warning:
            return QStringLiteral("WARNING");
    }
    return QStringLiteral("?");
}

QString stateDir() {
    const QByteArray xdg = qgetenv("XDG_STATE_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(QFile::decodeName(xdg)))
        return QFile::decodeName(xdg) + QStringLiteral("/qor");
    return QDir::homePath() + QStringLiteral("/.local/state/qor");
}

void registerSecret(const QString& secret) {
    if (secret.isEmpty()) return;
    std::lock_guard lock(secretsMutex());
    for (const auto& s : secrets())
        if (s == secret) return;
    secrets().push_back(secret);
}

QString redactSecrets(QString text) {
    std::lock_guard lock(secretsMutex());
    for (const auto& s : secrets()) text.replace(s, QStringLiteral("****"));
    return text;
}

LogFile::LogFile(const QString& fileName, qint64 maxBytes, int backups)
    : path_(QDir::isAbsolutePath(fileName) ? fileName : stateDir() + QLatin1Char('/') + fileName),
      maxBytes_(maxBytes > 0 ? maxBytes : kDefaultMaxBytes),
      backups_(backups < 0 ? 0 : backups) {}

bool LogFile::Open() noexcept {
    try {
        std::lock_guard lock(mutex_);
        open_ = false;
        if (!makePrivateFolder(QFileInfo(path_).absolutePath())) return false;
        const int fd = openPrivateForAppend(path_);
        if (fd < 0) return false;
        ::close(fd);
        for (int i = 1; i <= backups_; ++i) tightenFile(path_ + QLatin1Char('.') + QString::number(i));
        open_ = true;
        return true;
    } catch (...) {
        return false;
    }
}

void LogFile::rotateIfNeeded(qint64 incoming) {
    const QFileInfo info(path_);
    if (!info.exists() || info.size() + incoming <= maxBytes_) return;
    if (backups_ == 0) {
        QFile::remove(path_);
        return;
    }
    QFile::remove(path_ + QLatin1Char('.') + QString::number(backups_));
    for (int i = backups_ - 1; i >= 1; --i)
        QFile::rename(path_ + QLatin1Char('.') + QString::number(i),
                      path_ + QLatin1Char('.') + QString::number(i + 1));
    QFile::rename(path_, path_ + QStringLiteral(".1"));
    for (int i = 1; i <= backups_; ++i) tightenFile(path_ + QLatin1Char('.') + QString::number(i));
}

bool LogFile::Write(Level level, const QString& user, const QString& text, const QString& detail) noexcept {
    try {
        std::lock_guard lock(mutex_);
        if (!open_) return false;
        const QString line =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
            QLatin1Char('\t') + levelName(level) + QLatin1Char('\t') + oneLine(user) + QLatin1Char('\t') +
            oneLine(redactSecrets(text)) + QLatin1Char('\t') + oneLine(redactSecrets(detail)) +
            QLatin1Char('\n');
        const QByteArray bytes = line.toUtf8();
        rotateIfNeeded(bytes.size());
        const int fd = openPrivateForAppend(path_);
        if (fd < 0) return false;
        const bool written = appendAll(fd, bytes);
        ::close(fd);
        return written;
    } catch (...) {
        return false;
    }
}

QStringList LogFile::ReadLines() const {
    std::lock_guard lock(mutex_);
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString all = QString::fromUtf8(f.readAll());
    if (all.endsWith(QLatin1Char('\n'))) all.chop(1);
    if (all.isEmpty()) return {};
    return all.split(QLatin1Char('\n'));
}

}  // namespace qor::log
