/*
 * Ranks two version texts by their leading dotted numbers, compared from left to right until one
 * pair differs.
 */
#include "platform/text/versions.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace qor {

int ComparerVersions(const QString& a, const QString& b) {
    static const QRegularExpression nombres(QStringLiteral("^(\\d+(?:\\.\\d+)*)"));
    // Without a leading number the capture is empty, and SkipEmptyParts makes it no parts at all,
    // read below as zeros.
    const QStringList pa = nombres.match(a.trimmed()).captured(1).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList pb = nombres.match(b.trimmed()).captured(1).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const long long x = i < pa.size() ? pa[i].toLongLong() : 0;
        const long long y = i < pb.size() ? pb[i].toLongLong() : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace qor
