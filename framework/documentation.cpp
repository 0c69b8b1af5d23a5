#include "framework/documentation.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <optional>

#include "platform/config/ini_file.h"

namespace qor {

namespace {

const QString kPdfType = QStringLiteral("application/pdf");

bool openWithDesktop(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

DocumentOpener& installedOpener() {
    static DocumentOpener opener;
    return opener;
}

// An ini-format file of the desktop; one that cannot be read counts as empty, like a missing one.
std::optional<config::IniFile> readDesktopFile(const QString& path) {
    if (!QFileInfo(path).isFile()) return std::nullopt;
    try {
        return config::IniFile(path);
    } catch (const config::ConfigError&) {
        return std::nullopt;
    }
}

// "a.desktop;b.desktop;" as a list of entry names.
QStringList entryList(const QString& value) {
    QStringList entries;
    for (const QString& part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) entries << part.trimmed();
    return entries;
}

void appendNew(QStringList& list, const QStringList& entries, const QStringList& excluded = {}) {
    for (const QString& e : entries)
        if (!list.contains(e) && !excluded.contains(e)) list << e;
}

// The programs associated with PDF files, in the order the desktop prefers them: the defaults the
// user or the system chose, then the added associations, then every installed program that declares
// the type, minus the associations the user removed.
QStringList pdfPrograms(const DesktopAssociations& where) {
    QStringList lists;
    for (const QString& dir : where.configDirs) lists << QDir(dir).filePath(QStringLiteral("mimeapps.list"));
    for (const QString& dir : where.applicationDirs)
        lists << QDir(dir).filePath(QStringLiteral("mimeapps.list"));

    QStringList defaults, added, removed;
    for (const QString& path : lists) {
        const auto file = readDesktopFile(path);
        if (!file) continue;
        appendNew(defaults, entryList(file->ReadString(QStringLiteral("Default Applications"), kPdfType)));
        appendNew(added, entryList(file->ReadString(QStringLiteral("Added Associations"), kPdfType)));
        appendNew(removed, entryList(file->ReadString(QStringLiteral("Removed Associations"), kPdfType)));
    }
    QStringList programs = defaults;
    appendNew(programs, added, removed);
    for (const QString& dir : where.applicationDirs) {
        const auto cache = readDesktopFile(QDir(dir).filePath(QStringLiteral("mimeinfo.cache")));
        if (cache)
            appendNew(programs, entryList(cache->ReadString(QStringLiteral("MIME Cache"), kPdfType)),
                      removed);
    }
    return programs;
}

}  // namespace

QString DossierAideDe(const QString& programFile, DocumentationTree tree) {
    // The documents are installed on the same volume as the programs, under a fixed tree.
    const QStorageInfo volume(QFileInfo(programFile).absolutePath());
    const QString root =
        volume.isValid() && !volume.rootPath().isEmpty() ? volume.rootPath() : QDir::rootPath();
    const QString tail = tree == DocumentationTree::BackupProgram
                             ? QStringLiteral("zavora/zedeve/mirelo/aide")
                             : QStringLiteral("zavora/zedeve/qor2018/aide");
    return QDir(root).filePath(tail) + QLatin1Char('/');
}

QString DossierAide(DocumentationTree tree) {
    return DossierAideDe(QCoreApplication::applicationFilePath(), tree);
}

DesktopAssociations DesktopAssociations::System() {
    return {QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation),
            QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)};
}

bool LecteurPdfPresent() {
    return LecteurPdfPresent(DesktopAssociations::System());
}

bool LecteurPdfPresent(const DesktopAssociations& where) {
    for (const QString& program : pdfPrograms(where)) {
        for (const QString& dir : where.applicationDirs) {
            const auto entry = readDesktopFile(QDir(dir).filePath(program));
            if (!entry) continue;
            return !entry->ReadString(QStringLiteral("Desktop Entry"), QStringLiteral("Exec"))
                        .trimmed()
                        .isEmpty();
        }
    }
    return false;
}

DocumentOpener SetDocumentOpener(DocumentOpener opener) {
    DocumentOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

bool OuvrirDocument(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile()) return false;
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    const DocumentOpener& opener = installedOpener();
    return opener ? opener(url) : openWithDesktop(url);
}

}  // namespace qor
