#pragma once
// The .dbt memo file of a dBase table: a 512-byte header, then blocks. dBase III memos end with
// 0x1A; dBase IV blocks begin with FF FF 08 00 and the length of the entry (its 8 header bytes
// included). Entries are only ever appended, so a table saved before its memo file stays readable.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace qor::dbf {

class DbfMemo {
  public:
    enum class Style { DBase3, DBase4 };

    // A new memo file for the table whose file name (without extension) is `tableName`.
    static std::unique_ptr<DbfMemo> Create(Style style, const QString& tableName);
    // The memo file as read from disk; the style of each entry is recognised by its block.
    static std::unique_ptr<DbfMemo> FromBytes(QByteArray bytes, Style style);

    // The entry starting at `block` (block 0 is the header: no entry). Throws DbfError when the
    // block lies outside the file.
    QByteArray Read(std::uint32_t block) const;
    // Appends an entry; returns its first block.
    std::uint32_t Append(const QByteArray& data);

    // Names the table in a dBase IV header (cosmetic; readers find the memo file by its name).
    void SetTableName(const QString& tableName);

    const QByteArray& Bytes() const { return bytes_; }
    bool Modified() const { return modified_; }
    void SetUnmodified() { modified_ = false; }

  private:
    DbfMemo(QByteArray bytes, Style style);
    QByteArray bytes_;
    Style style_;
    std::uint32_t blockSize_ = 512;
    bool modified_ = false;

    std::uint32_t nextFreeBlock() const;
};

}  // namespace qor::dbf
