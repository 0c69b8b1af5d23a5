/*
 * Keeps a whole memo file in memory, reads entries by block number and appends new ones at the
 * end. Create and FromBytes both go through the private constructor, which makes sure that a full
 * header exists and takes the block size from it. Append keeps the next free block in the first
 * four header bytes up to date and sets modified_; the class itself writes nothing to disk, so its
 * owner takes Bytes and then calls SetUnmodified.
 */
#include "platform/dbf/dbf_memo.h"

#include <QDir>
#include <limits>

#include "platform/dbf/dbf_error.h"

namespace qor::dbf {
namespace {

constexpr int kHeaderSize = 512;

// Does no bounds check: four bytes must exist from the given offset. The padded header and the
// test of the remaining length in Read see to that.
std::uint32_t readLe32(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Lowest byte first: 513 is written as 01 02 00 00.
void writeLe32(QByteArray& b, qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

DbfMemo::DbfMemo(QByteArray bytes, Style style, QString shownName)
    : bytes_(std::move(bytes)), style_(style), shownName_(std::move(shownName)) {
    // Short or empty content is padded with zeros, so the fixed header offsets can be read without
    // further checks.
    if (bytes_.size() < kHeaderSize) bytes_.append(QByteArray(kHeaderSize - bytes_.size(), '\0'));
    if (style_ == Style::DBase4) {
        // 0 is what a dBase III style header holds there: its blocks are of 512 bytes.
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.constData());
        const std::uint32_t size = static_cast<std::uint32_t>(p[20]) | static_cast<std::uint32_t>(p[21]) << 8;
        // Accepts 0 or a multiple of 64: 1024 passes, 100 is refused. With 0, blockSize_ keeps its
        // default of 512.
        if (size != 0 && (size < 64 || size % 64 != 0))
            throw DbfError(QStringLiteral("Le fichier mémo %1 est endommagé : taille de bloc invalide (%2 octets).")
                               .arg(QDir::toNativeSeparators(shownName_))
                               .arg(size));
        if (size != 0) blockSize_ = size;
    }
}

std::unique_ptr<DbfMemo> DbfMemo::Create(Style style, const QString& tableName) {
    QByteArray header(kHeaderSize, '\0');
    // Block 0 is the header, so the first entry goes to block 1.
    writeLe32(header, 0, 1);
    if (style == Style::DBase4) {
        // 512 is 0x0200, stored as 00 then 02, the order in which the constructor reads it.
        header[20] = static_cast<char>(kHeaderSize & 0xFF);
        header[21] = static_cast<char>(kHeaderSize >> 8);
    } else {
        header[16] = 0x03;
    }
    auto memo = std::unique_ptr<DbfMemo>(new DbfMemo(std::move(header), style, tableName + QStringLiteral(".dbt")));
    memo->SetTableName(tableName);
    // A new memo file counts as modified even before it has an entry.
    memo->modified_ = true;
    return memo;
}

void DbfMemo::SetTableName(const QString& tableName) {
    if (style_ != Style::DBase4) return;
    // The name takes exactly eight bytes, cut or filled with zeros: "customers" becomes
    // "CUSTOMER".
    const QByteArray name = tableName.toUpper().toLatin1().left(8);
    for (int i = 0; i < 8; ++i) bytes_[8 + i] = i < name.size() ? name[i] : '\0';
}

std::unique_ptr<DbfMemo> DbfMemo::FromBytes(QByteArray bytes, Style style, const QString& shownName) {
    return std::unique_ptr<DbfMemo>(new DbfMemo(std::move(bytes), style, shownName));
}

std::uint32_t DbfMemo::nextFreeBlock() const {
    return readLe32(bytes_, 0);
}

// Counts the header and rounds a partial last block up: 1300 bytes in blocks of 512 make 3.
std::uint32_t DbfMemo::blocksInFile() const {
    const qint64 blocks = (static_cast<qint64>(bytes_.size()) + blockSize_ - 1) / blockSize_;
    return static_cast<std::uint32_t>(std::min<qint64>(blocks, std::numeric_limits<std::uint32_t>::max()));
}

QByteArray DbfMemo::Read(std::uint32_t block, const QString& reference) const {
    if (block == 0) return QByteArray();
    const QString shown = QDir::toNativeSeparators(shownName_);
    const QString where = reference.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reference);
    // Computed in 64 bits, because a large block number times the block size exceeds 32 bits.
    const qint64 start = static_cast<qint64>(block) * blockSize_;
    if (start >= bytes_.size())
        throw DbfError(QStringLiteral("Le fichier mémo %1 est endommagé : le bloc %2%3 est hors du fichier "
                                      "(%4 blocs).")
                           .arg(shown)
                           .arg(block)
                           .arg(where)
                           .arg(blocksInFile()));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.constData() + start);
    const qint64 left = bytes_.size() - start;
    // The entry's own first bytes choose the format, not style_. At least 8 bytes must remain
    // before the length can be read.
    if (left >= 8 && p[0] == 0xFF && p[1] == 0xFF && p[2] == 0x08 && p[3] == 0x00) {
        const qint64 length = readLe32(bytes_, static_cast<qsizetype>(start + 4));
        // The stored length includes the 8 bytes before the text: 13 means 5 bytes of text. Less
        // than 8 would give a negative text length.
        if (length < 8 || length > left)
            throw DbfError(QStringLiteral("Le fichier mémo %1 est endommagé : la longueur de l'entrée du bloc "
                                          "%2%3 dépasse la fin du fichier.")
                               .arg(shown)
                               .arg(block)
                               .arg(where));
        return bytes_.mid(static_cast<qsizetype>(start + 8), static_cast<qsizetype>(length - 8));
    }
    // dBase III: the text runs to the first end-of-file mark.
    const qsizetype end = bytes_.indexOf('\x1A', static_cast<qsizetype>(start));
    return bytes_.mid(static_cast<qsizetype>(start), (end < 0 ? bytes_.size() : end) - start);
}

// Builds the entry completely and makes every check before touching bytes_, so an exception leaves
// the content as it was.
std::uint32_t DbfMemo::Append(const QByteArray& data) {
    const std::uint32_t minBlock = blocksInFile();
    std::uint32_t block = nextFreeBlock();
    if (block > minBlock)
        throw DbfError(QStringLiteral("Le fichier mémo %1 est endommagé : son prochain bloc libre (%2) est "
                                      "au-delà de la fin du fichier (%3 blocs) ; aucun mémo n'y est écrit.")
                           .arg(QDir::toNativeSeparators(shownName_))
                           .arg(block)
                           .arg(minBlock));
    if (block < minBlock) block = minBlock;  // never overwrite an entry
    QByteArray entry;
    if (style_ == Style::DBase4) {
        // The size is given explicitly because the last byte is zero and would otherwise end the
        // string early.
        entry = QByteArray("\xFF\xFF\x08\x00", 4);
        entry.append(4, '\0');
        // Counts the 8 header bytes but not the two separator bytes added below, in line with what
        // Read subtracts.
        writeLe32(entry, 4, static_cast<std::uint32_t>(data.size() + 8));
        entry.append(data);
        // Readers that take the length as the text's own stop at this separator.
        entry.append("\x1F\x1F", 2);
    } else {
        entry = data;
        entry.append("\x1A\x1A", 2);
    }
    const qint64 start = static_cast<qint64>(block) * blockSize_;
    // Rounds up to whole blocks: 600 bytes of dBase IV text make 610 with header and separator, so
    // 2 blocks, and 414 zeros fill the rest.
    const qint64 blocks = (entry.size() + blockSize_ - 1) / blockSize_;
    if (static_cast<qint64>(block) + blocks > std::numeric_limits<std::uint32_t>::max())
        throw DbfError(QStringLiteral("Le fichier mémo %1 est plein.").arg(QDir::toNativeSeparators(shownName_)));
    entry.append(QByteArray(static_cast<qsizetype>(blocks * blockSize_ - entry.size()), '\0'));
    // Fills a partial last block so that the entry starts on a block boundary: with 1300 bytes the
    // entry goes to block 3, at 1536, after 236 zeros.
    if (bytes_.size() < start) bytes_.append(QByteArray(static_cast<qsizetype>(start - bytes_.size()), '\0'));
    bytes_.truncate(static_cast<qsizetype>(start));
    bytes_.append(entry);
    // The next entry starts right after this one: block 3 with 2 blocks gives 5.
    writeLe32(bytes_, 0, static_cast<std::uint32_t>(block + blocks));
    modified_ = true;
    return block;
}

}  // namespace qor::dbf
