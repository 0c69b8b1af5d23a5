#pragma once
// How the business-object loaders read a column of the current row: null gives the empty value of the
// type, text comes trimmed on both sides or of its trailing blanks only, as each loader says. A column
// missing from the query is a programming error (db::DatasetError).
#include <QChar>
#include <QDate>
#include <QString>
#include <cstdint>

#include "platform/db/dataset.h"
#include "platform/text/currency.h"

namespace qor::rows {

inline QString Text(db::Dataset& q, const QString& column) {
    return q.FieldByName(column).AsString();
}
inline QString Trimmed(db::Dataset& q, const QString& column) {
    return Text(q, column).trimmed();
}
// Trailing blanks removed, leading ones kept.
inline QString RightTrimmed(db::Dataset& q, const QString& column) {
    QString s = Text(q, column);
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    s.truncate(n);
    return s;
}
// The first character of the column, a null character when it is empty.
inline QChar FirstChar(db::Dataset& q, const QString& column) {
    const QString s = Text(q, column);
    return s.isEmpty() ? QChar() : s.at(0);
}
inline int Integer(db::Dataset& q, const QString& column) {
    return q.FieldByName(column).AsInteger();
}
inline std::int64_t LargeInt(db::Dataset& q, const QString& column) {
    return q.FieldByName(column).AsLargeInt();
}
inline Currency Amount(db::Dataset& q, const QString& column) {
    return q.FieldByName(column).AsCurrency();
}
inline QDate Date(db::Dataset& q, const QString& column) {
    return q.FieldByName(column).AsDate();
}
inline bool IsNull(db::Dataset& q, const QString& column) {
    return q.FieldByName(column).IsNull();
}
// By position, for the loaders that read their columns in a fixed order.
inline QString TrimmedAt(db::Dataset& q, int column) {
    return q.Fields(column).AsString().trimmed();
}

}  // namespace qor::rows
