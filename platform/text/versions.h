#pragma once
// Version numbers compared as numbers, part by part: "1.10.0" is past "1.9.0", "10.11" past "5.7".
// Only the leading dotted numbers count ("10.11.19-MariaDB" is 10.11.19); missing parts are 0, and a
// text without leading number ("?.?.?", a file without version information) is 0.
#include <QString>

namespace qor {

// -1, 0 or 1.
int ComparerVersions(const QString& a, const QString& b);

}  // namespace qor
