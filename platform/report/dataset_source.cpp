#include "platform/report/dataset_source.h"

namespace qor::report {

QString DatasetSource::columnName(int column) const {
    return ds_.Columns().at(static_cast<size_t>(column)).name;
}

Currency DatasetSource::currency(int row, int column) const {
    if (ds_.CellIsNull(row, column)) return {};
    // The server's own text is exact ("1234.5600"); only fall back to the typed value for other kinds.
    if (auto parsed = Currency::parse(ds_.CellText(row, column).trimmed())) return *parsed;
    return toCurrency(ds_.CellValue(row, column));
}

}  // namespace qor::report
