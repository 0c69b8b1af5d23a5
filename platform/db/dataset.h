#pragma once
// An in-memory, read-only result set with cursor navigation in the vocabulary of the suite's
// data modules (First/Next/Eof/FieldByName/Locate...). Queries over the server and over dBase
// files fill it; grids and reports read it.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/value.h"
#include "platform/text/currency.h"

namespace qor::db {

enum class FieldType { Integer, Float, Decimal, Text, Date, DateTime, Time, Blob, Boolean };

struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;      // display length (characters) or precision of a number
    int decimals = 0;  // digits after the decimal point for Decimal/Float
    QString table;     // table the column comes from, when known
    bool autoIncrement = false;  // the server numbers it itself (an AUTO_INCREMENT column)
};

class Dataset;

// One column of the current row.
class Field {
public:
    Field(Dataset* owner, int index) : ds_(owner), index_(index) {}
    const QString& FieldName() const;
    FieldType DataType() const;
    const ColumnInfo& Info() const;
    int Index() const { return index_; }

    bool IsNull() const;
    QString AsString() const;
    std::int64_t AsLargeInt() const;
    int AsInteger() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;
    QVariant AsVariant() const;
    // The text a grid or report shows: the display handler's result when one is set.
    QString DisplayText() const;
    void SetOnGetText(std::function<QString(const Field&)> handler);

private:
    Dataset* ds_;
    int index_;
};

enum LocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

class Dataset {
public:
    using Bookmark = int;

    Dataset();
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    bool Active() const { return active_; }
    virtual void Close();

    // Navigation
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return rowCount_ == 0; }
    int RecordCount() const { return rowCount_; }
    int RecNo() const { return rowCount_ == 0 ? 0 : row_ + 1; }  // 1-based, as a grid shows it
    void SetRecNo(int recNo);
    Bookmark GetBookmark() const { return row_; }
    void GotoBookmark(Bookmark b);
    // Moves to the first row whose fields (names separated by ";") equal the values. True when found;
    // the current row stays where it was otherwise.
    bool Locate(const QString& fieldNames, const std::vector<Value>& values, int options = 0);
    bool Locate(const QString& fieldName, const Value& value, int options = 0) {
        return Locate(fieldName, std::vector<Value>{value}, options);
    }

    // Fields
    int FieldCount() const { return static_cast<int>(columns_.size()); }
    Field& Fields(int index);
    Field& FieldByName(const QString& name);
    Field* FindField(const QString& name);
    const std::vector<ColumnInfo>& Columns() const { return columns_; }

    // Direct cell access for grids and reports (row is 0-based).
    bool CellIsNull(int row, int column) const;
    QString CellText(int row, int column) const;
    QVariant CellValue(int row, int column) const;
    QString CellDisplayText(int row, int column);

protected:
    friend class Field;
    // Filling, for the classes that produce rows: BeginFill, then for each row its cells in column
    // order (AddCell/AddNullCell, UTF-8 text as the server gives it) followed by AddRow; EndFill.
    void BeginFill(std::vector<ColumnInfo> columns);
    void AddRow();
    void AddCell(const char* data, std::size_t length);
    void AddNullCell();
    void EndFill();
    void ClearData();

    bool cellNull(int row, int column) const;
    std::string_view cellBytes(int row, int column) const;
    void checkRow() const;

private:
    std::vector<ColumnInfo> columns_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<std::function<QString(const Field&)>> getText_;
    std::vector<char> data_;
    std::vector<std::uint64_t> cellEnd_;  // end offset of each cell in data_
    std::vector<bool> nulls_;
    int rowCount_ = 0;
    int row_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    bool active_ = false;
    std::size_t cellsInRow_ = 0;

    void setDisplayHandler(int column, std::function<QString(const Field&)> handler);
    QVariant variantOf(int row, int column) const;
};

}  // namespace qor::db
