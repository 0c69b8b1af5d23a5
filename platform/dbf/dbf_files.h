#pragma once
// File names in the folders the suite exchanges: written on Windows in any letter case
// ("TRECRI.DBF", "trecri.dbf"), looked up here on a file system that tells them apart.
#include <QString>

namespace qor::dbf {

// The path of the file of `folder` named `fileName` whatever its letter case (the exact name
// first), or an empty string when there is none.
QString FindFileNoCase(const QString& folder, const QString& fileName);
// `path` itself when it exists, else the file of its folder with that name in another case,
// else `path` unchanged.
QString ResolvePathNoCase(const QString& path);

}  // namespace qor::dbf
