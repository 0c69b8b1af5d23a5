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
    // The memo file as read from disk (`shownName` names it in errors); the style of each entry is
    // recognised by its block. Throws DbfError when a dBase IV header gives an unusable block size.
    static std::unique_ptr<DbfMemo> FromBytes(QByteArray bytes, Style style, const QString& shownName);

    // The entry starting at `block` (block 0 is the header: no entry). Throws DbfError when the
    // entry does not lie wholly inside the file; `reference` (the field and record pointing at it)
    // is added to the message.
    QByteArray Read(std::uint32_t block, const QString& reference = QString()) const;
    // Appends an entry; returns its first block. Throws DbfError, the file unchanged, when the
    // header's next free block lies beyond the end of the file (a damaged header must not make the
    // file grow by the gap) or when the file would outgrow its 32-bit block numbers.
    std::uint32_t Append(const QByteArray& data);

    // Names the table in a dBase IV header (cosmetic; readers find the memo file by its name).
    void SetTableName(const QString& tableName);
    // The name errors give the file (its path once it is on disk).
    void SetShownName(const QString& shownName) { shownName_ = shownName; }

    const QByteArray& Bytes() const { return bytes_; }
    bool Modified() const { return modified_; }
    void SetUnmodified() { modified_ = false; }

  private:
    DbfMemo(QByteArray bytes, Style style, QString shownName);
    QByteArray bytes_;
    Style style_;
    QString shownName_;
    std::uint32_t blockSize_ = 512;
    bool modified_ = false;

    std::uint32_t nextFreeBlock() const;
    std::uint32_t blocksInFile() const;
};

}  // namespace qor::dbf
