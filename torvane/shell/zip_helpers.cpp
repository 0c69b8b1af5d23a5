/*
 * Unpacks and builds the wizards' archives, clearing the listed files from the target before an
 * extraction and from the source folder after a compression.
 */
#include "torvane/shell/zip_helpers.h"

#include <QDir>
#include <QFile>

#include "platform/zip/zip_archive.h"

namespace qor::torvane {

void SupprimerFichiers(const QString& folder, const QStringList& names) {
    const QDir dir(folder);
    for (const QString& name : names) QFile::remove(dir.filePath(name));
}

bool Dezipper(const QString& target, const QString& source, const QStringList& names, const QString& mask) {
    const QStringList found = QDir(source).entryList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (found.isEmpty()) return false;
    SupprimerFichiers(target, names);
    zip::ExtractFiles(QDir(source).filePath(found.first()), target);
    return true;
}

int Zipper(const QString& folder, const QString& zipFolder, const QStringList& names, const QString& zipName) {
    const QString zipPath = QDir(zipFolder).filePath(zipName);
    // Starts from no archive, so entries of an earlier one cannot remain in the new file.
    QFile::remove(zipPath);
    zip::ZipWriteOptions options;
    options.compressionLevel = 9;
    zip::ZipFiles(zipPath, folder, names, options);
    // Reached only when ZipFiles has not thrown: a failed compression leaves the source files in
    // place.
    SupprimerFichiers(folder, names);
    return 1;
}

}  // namespace qor::torvane
