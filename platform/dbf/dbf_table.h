#pragma once
// A dBase III / IV table held in memory: its header and field descriptors as they were read, its
// records, and its memo file. A table read and saved without change is written back byte for byte;
// a change touches only the bytes of the values changed (plus the record count and update date).
//
// Field types: C text, N and F numbers in text form, D date (YYYYMMDD), L logical, M memo text and
// B binary memo (both in the .dbt file), "+" auto-increment (4-byte integer, next value kept in
// its descriptor); I (4-byte integer) is read and written in tables made elsewhere.
//
// Opening checks every declared width against its type, the record length against the widths and
// the header against the file, and refuses a damaged table with an error naming it and the field:
// nothing is then read outside a value's own bytes. Memo references are checked against the memo
// file when they are read.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/dbf_codec.h"
#include "platform/dbf/dbf_memo.h"
#include "platform/text/currency.h"

namespace qor::dbf {

struct DbfField {
    QString name;  // at most 10 characters
    char type = 'C';
    int length = 0;
    int decimals = 0;
};

enum class DbfLevel { DBase3 = 3, DBase4 = 4 };

class DbfTable {
  public:
    // A new, empty table (nothing is written before Save). Throws DbfError on an invalid definition:
    // bad or duplicate name, width out of the type's range.
    explicit DbfTable(const std::vector<DbfField>& fields, DbfLevel level = DbfLevel::DBase4,
                      const QString& codePage = QStringLiteral("CP1252"));
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    // Reads a table (the file is found whatever the letter case of its name; so is its memo file).
    // Throws DbfError when the file is not a sound dBase table.
    static std::unique_ptr<DbfTable> Open(const QString& path);

    // Writes the table (and its memo file) to `path`, replacing what was there only once everything
    // is on the disk; the table then belongs to that path. A file that cannot be written raises
    // DbfError and leaves no new file: "Fichier DBF invalide." when the disk is full (the text the
    // extractions tell as "Espace disque insuffisant"), else a text naming the file.
    void Save(const QString& path);
    void Save() { Save(path_); }

    const QString& Path() const { return path_; }
    std::uint8_t Version() const { return static_cast<std::uint8_t>(header_[0]); }
    const QString& CodePage() const { return codec_->CodePage(); }
    const DbfCodec& Codec() const { return *codec_; }
    bool HasMemoFields() const;

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const DbfField& Field(int index) const { return fields_.at(static_cast<size_t>(index)).def; }
    // Index of the field of that name, whatever its case; -1 when there is none.
    int FieldIndex(const QString& name) const;

    // Records, the deleted ones included.
    int RecordCount() const { return count_; }
    bool IsDeleted(int record) const;
    void SetDeleted(int record, bool deleted);
    // Appends a blank record (auto-increment fields take their next value); returns its index.
    int AppendRecord();
    // Keeps only the records whose flag is true (records beyond the vector are kept).
    void KeepRecords(const std::vector<bool>& keep);

    // Reading. Blank N, F, D values, "?" or blank L values and empty memos are null; C values
    // never are (blank text reads as empty). A value that cannot be read raises DbfError.
    bool IsNull(int record, int field) const;
    QString AsString(int record, int field) const;  // C and M: the text; others: their trimmed text
    void AsUtf8(int record, int field, std::string& out) const;  // C and M, without a QString
    std::int64_t AsInteger(int record, int field) const;
    double AsFloat(int record, int field) const;
    Currency AsCurrency(int record, int field) const;
    QDate AsDate(int record, int field) const;
    bool AsBoolean(int record, int field) const;
    QByteArray AsBytes(int record, int field) const;  // M and B: the memo's bytes
    std::string_view Raw(int record, int field) const;
    // The trimmed text of an N or F value ("" when null).
    std::string_view NumberText(int record, int field) const;

    // Writing. A value that does not fit its field (text too long, number too wide, wrong type)
    // raises DbfError and leaves the record unchanged.
    void SetNull(int record, int field);
    void SetString(int record, int field, const QString& value);
    void SetUtf8(int record, int field, std::string_view value);
    void SetInteger(int record, int field, std::int64_t value);
    void SetFloat(int record, int field, double value);
    void SetCurrency(int record, int field, Currency value);
    void SetDate(int record, int field, const QDate& value);
    void SetBoolean(int record, int field, bool value);
    void SetBytes(int record, int field, const QByteArray& value);

  private:
    struct FieldSlot {
        DbfField def;
        int offset = 0;  // in the record, after the deletion flag
    };

    DbfTable() = default;
    std::vector<char> header_;
    std::vector<FieldSlot> fields_;
    int recordLength_ = 1;
    int count_ = 0;
    std::vector<char> records_;
    QByteArray trailer_;  // what follows the records (the end-of-file mark)
    std::unique_ptr<DbfMemo> memo_;
    QString memoPath_;
    const DbfCodec* codec_ = nullptr;
    QString path_;
    bool modified_ = false;
    bool counterScanned_ = false;

    char* cell(int record, int field);
    const char* cell(int record, int field) const;
    const FieldSlot& slot(int field) const;
    void checkRecord(int record) const;
    void put(int record, int field, std::string_view text, bool rightAlign);
    void putNumberText(int record, int field, const std::string& text);
    [[noreturn]] void wrongType(int field, const char* what) const;
    std::uint32_t autoCounter(int field) const;
    void setAutoCounter(int field, std::uint32_t next);
    DbfMemo& memo();
    QString memoPathFor(const QString& dbfPath) const;
};

}  // namespace qor::dbf
