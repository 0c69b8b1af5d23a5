#include "platform/log/log_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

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
        if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
        QFile f(path_);
        if (!f.open(QIODevice::Append)) return false;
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
        QFile f(path_);
        if (!f.open(QIODevice::Append)) return false;
        return f.write(bytes) == bytes.size();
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
