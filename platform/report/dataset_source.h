#pragma once
// Report rows read straight from a dataset of the database layer, without copying it.
#include "platform/db/dataset.h"
#include "platform/report/data_source.h"

namespace qor::report {

class DatasetSource : public DataSource {
  public:
    // The dataset must outlive the source and stay open while the report renders.
    explicit DatasetSource(db::Dataset& dataset) : ds_(dataset) {}

    int rowCount() const override { return ds_.RecordCount(); }
    int columnCount() const override { return ds_.FieldCount(); }
    QString columnName(int column) const override;
    bool isNull(int row, int column) const override { return ds_.CellIsNull(row, column); }
    QVariant value(int row, int column) const override { return ds_.CellValue(row, column); }
    // What a grid shows: the field's display handler when it has one.
    QString text(int row, int column) const override { return ds_.CellDisplayText(row, column); }
    Currency currency(int row, int column) const override;

  private:
    db::Dataset& ds_;
};

}  // namespace qor::report
