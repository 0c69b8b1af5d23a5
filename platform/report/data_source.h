#pragma once
// What a report reads its rows from: a table of cells addressed by row and column name.
// Amounts are read through a typed getter so that sums stay exact.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "platform/text/currency.h"

namespace qor::report {

class DataSource {
  public:
    virtual ~DataSource() = default;

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual bool isNull(int row, int column) const = 0;
    // The cell's value: an amount is a QVariant holding a qor::Currency, a date a QDate.
    virtual QVariant value(int row, int column) const = 0;
    // The text a report shows for the cell when no display format is given.
    virtual QString text(int row, int column) const;
    // The cell as an exact amount; a null or non-numeric cell is 0.
    virtual Currency currency(int row, int column) const;

    // Column index by name, ignoring letter case; -1 when there is none.
    int columnIndex(const QString& name) const;
};

// Rows held in memory, filled by the caller: reports fed from lists computed in code, and tests.
class TableDataSource : public DataSource {
  public:
    explicit TableDataSource(QStringList columns);

    // Appends a row; missing trailing cells are null. An amount is given as QVariant::fromValue(Currency).
    void addRow(std::vector<QVariant> cells);
    void clear() { rows_.clear(); }

    int rowCount() const override { return static_cast<int>(rows_.size()); }
    int columnCount() const override { return static_cast<int>(columns_.size()); }
    QString columnName(int column) const override { return columns_.at(column); }
    bool isNull(int row, int column) const override;
    QVariant value(int row, int column) const override;

  private:
    QStringList columns_;
    std::vector<std::vector<QVariant>> rows_;
};

// Converts a cell value to an amount: Currency held as is, integers exactly, texts parsed exactly,
// doubles rounded to ten-thousandths. Anything else is 0.
Currency toCurrency(const QVariant& value);

}  // namespace qor::report
