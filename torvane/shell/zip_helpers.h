#pragma once
// The zip helpers of the administration wizards: unzip the first archive of a folder matching a
// mask, and zip a list of files then delete them.
#include <QString>
#include <QStringList>

namespace qor::torvane {

// Deletes folder + name for each name (a missing file is no error).
void SupprimerFichiers(const QString& folder, const QStringList& names);

// Finds the first file of `source` matching `mask` (in name order); none: false, nothing deleted.
// Otherwise deletes `names` from `target` and extracts every entry of the archive into `target`,
// overwriting; true. A damaged archive raises the zip library's error, having written nothing.
bool Dezipper(const QString& target, const QString& source, const QStringList& names, const QString& mask);

// Replaces `zipFolder` + `zipName` by an archive of the listed files of `folder`, then deletes
// those files; 1.
int Zipper(const QString& folder, const QString& zipFolder, const QStringList& names, const QString& zipName);

}  // namespace qor::torvane
