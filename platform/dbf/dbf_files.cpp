/*
 * Finds a file in a folder whatever the letter case of its name, trying the exact spelling before
 * scanning the folder.
 */
#include "platform/dbf/dbf_files.h"

#include <QDir>
#include <QFileInfo>

namespace qor::dbf {

QString FindFileNoCase(const QString& folder, const QString& fileName) {
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (QFileInfo(dir.filePath(fileName)).isFile()) return dir.filePath(fileName);
    // Hidden and system files are listed too, since entryList would otherwise leave them out.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(fileName, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return QString();
}

QString ResolvePathNoCase(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile()) return path;
    const QString found = FindFileNoCase(info.path(), info.fileName());
    return found.isEmpty() ? path : found;
}

}  // namespace qor::dbf
