#include "platform/file/whole_file_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qor::file {

namespace {

bool exists(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

bool isFolder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// How a file took its place: swapped with the file it replaces (which then lies at the temporary
// name, to be given back or removed), new where there was none, or over the previous one on a file
// system that cannot swap (which cannot be given back).
enum class Placed { No, Swapped, Created, Replaced };

Placed putInPlace(const QByteArray& from, const QByteArray& to) {
    // A folder never gives its name to a file (a swap would take it away).
    if (isFolder(to)) {
        errno = EISDIR;
        return Placed::No;
    }
    if (exists(to)) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
            return Placed::Swapped;
        if (errno != EINVAL && errno != ENOSYS) return Placed::No;
        return ::rename(from.constData(), to.constData()) == 0 ? Placed::Replaced : Placed::No;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return Placed::Created;
    if (errno != EINVAL && errno != ENOSYS) return Placed::No;
    return ::rename(from.constData(), to.constData()) == 0 ? Placed::Created : Placed::No;
}

}  // namespace

WholeFileSet::~WholeFileSet() {
    if (!done_) removeTemporaries();
}

void WholeFileSet::removeTemporaries() {
    for (const Part& p : parts_) QFile::remove(p.temporary);
}

QString WholeFileSet::add(const QString& target) {
    const QFileInfo f(target);
    QString temporary;
    do {
        temporary = f.dir().filePath(QLatin1Char('.') + f.fileName() + QStringLiteral(".") +
                                     QString::number(QRandomGenerator::global()->generate64(), 36));
    } while (exists(QFile::encodeName(temporary)));
    parts_.push_back({target, temporary});
    return temporary;
}

void WholeFileSet::write(const QString& target, std::initializer_list<QByteArrayView> parts) {
    WriteWholeFile(add(target), parts);
}

void WholeFileSet::commit() {
    if (done_) return;
    // Every file written before any takes its place.
    for (const Part& p : parts_)
        if (!exists(QFile::encodeName(p.temporary))) {
            removeTemporaries();
            done_ = true;
            throw FileWriteError(FileWriteError::Kind::CannotWrite, p.target, QStringLiteral("fichier non écrit"));
        }
    std::vector<Placed> how(parts_.size(), Placed::No);
    std::size_t placed = 0;
    int error = 0;
    for (; placed < parts_.size(); ++placed) {
        if (beforeEach_) beforeEach_(static_cast<int>(placed));
        how[placed] = putInPlace(QFile::encodeName(parts_[placed].temporary), QFile::encodeName(parts_[placed].target));
        if (how[placed] == Placed::No) {
            error = errno;
            break;
        }
    }
    if (placed < parts_.size()) {
        // Given back: a swapped file returns to its place, a new one goes.
        for (std::size_t i = 0; i < placed; ++i) {
            const QByteArray temporary = QFile::encodeName(parts_[i].temporary);
            const QByteArray target = QFile::encodeName(parts_[i].target);
            if (how[i] == Placed::Swapped)
                ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE);
            else if (how[i] == Placed::Created)
                ::unlink(target.constData());
        }
        removeTemporaries();
        done_ = true;
        throw FileWriteError(FileWriteError::Kind::CannotWrite, parts_[placed].target,
                             QString::fromLocal8Bit(std::strerror(error)));
    }
    // A swapped temporary now holds the previous file.
    for (std::size_t i = 0; i < parts_.size(); ++i)
        if (how[i] == Placed::Swapped) ::unlink(QFile::encodeName(parts_[i].temporary).constData());
    done_ = true;
}

}  // namespace qor::file
