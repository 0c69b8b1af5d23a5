#include "platform/file/start_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace qor::file {

namespace {

QMutex verrou;
QString dernier;  // the folder the user chose last; empty until one is chosen

// The folder of a path: the path itself when it names a folder, else its parent.
QString dossierDe(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

QString documents() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!d.isEmpty() && QFileInfo(d).isDir()) return QDir(d).absolutePath();
    return QDir::homePath();
}

}  // namespace

QString DossierDepart(const QString& proposed) {
    if (!proposed.isEmpty() && QDir::isAbsolutePath(proposed)) {
        const QString d = dossierDe(proposed);
        if (QFileInfo(d).isDir()) return d;
    }
    {
        const QMutexLocker garde(&verrou);
        if (!dernier.isEmpty() && QFileInfo(dernier).isDir()) return dernier;
    }
    return documents();
}

QString CheminPropose(const QString& proposed) {
    if (proposed.isEmpty()) return DossierDepart();
    if (QDir::isAbsolutePath(proposed) && QFileInfo(QFileInfo(proposed).absolutePath()).isDir()) return proposed;
    return QDir(DossierDepart()).filePath(QFileInfo(proposed).fileName());
}

void RetenirDossier(const QString& chosenPath) {
    if (chosenPath.isEmpty()) return;
    const QMutexLocker garde(&verrou);
    dernier = dossierDe(QFileInfo(chosenPath).absoluteFilePath());
}

void OublierDossier() {
    const QMutexLocker garde(&verrou);
    dernier.clear();
}

}  // namespace qor::file
