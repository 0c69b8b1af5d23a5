/*
 * Derives a cell's text, its amount and the lookup of columns by name from the virtual value,
 * isNull and columnName, and supplies an in-memory table whose rows are padded to the column
 * count, so that row and column address a cell directly.
 */
#include "platform/report/data_source.h"

#include <QDate>
#include <QDateTime>

namespace qor::report {

QString DataSource::text(int row, int column) const {
    const QVariant v = value(row, column);
    if (!v.isValid() || v.isNull()) return {};
    // Four decimals show the ten-thousandths an amount can hold.
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toString(4);
    return v.toString();
}

Currency DataSource::currency(int row, int column) const {
    if (isNull(row, column)) return {};
    return toCurrency(value(row, column));
}

int DataSource::columnIndex(const QString& name) const {
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

Currency toCurrency(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<Currency>()) return v.value<Currency>();
    switch (t.id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
            return Currency::fromUnits(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return Currency::fromDouble(v.toDouble());
        case QMetaType::QString:
        case QMetaType::QByteArray:
            // A text that does not parse counts as 0, so a sum goes on past it.
            return Currency::parse(v.toString().trimmed()).value_or(Currency{});
        default:
            return {};
    }
}

TableDataSource::TableDataSource(QStringList columns) : columns_(std::move(columns)) {}

void TableDataSource::addRow(std::vector<QVariant> cells) {
    // Pads a short row with invalid variants, which isNull reports as null, and drops cells beyond
    // the last column.
    cells.resize(columns_.size());
    rows_.push_back(std::move(cells));
}

bool TableDataSource::isNull(int row, int column) const {
    // A negative index becomes a huge size_t, so at() throws std::out_of_range for it too.
    const QVariant& v = rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
    return !v.isValid() || v.isNull();
}

QVariant TableDataSource::value(int row, int column) const {
    return rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
}

}  // namespace qor::report
