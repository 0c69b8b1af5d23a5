#include "platform/dbf/dbf_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cstring>
#include <limits>

#include "platform/dbf/dbf_error.h"
#include "platform/file/whole_file.h"
#include "platform/dbf/dbf_files.h"

namespace qor::dbf {
namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kCounterOffset = 19;  // next auto-increment value, in a "+" field's descriptor

std::uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(u[0]) | static_cast<std::uint32_t>(u[1]) << 8 |
           static_cast<std::uint32_t>(u[2]) << 16 | static_cast<std::uint32_t>(u[3]) << 24;
}

std::uint16_t le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(u[0] | u[1] << 8);
}

void putLe32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putLe16(char* p, std::uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

std::string_view rightTrimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

bool isMemoType(const DbfField& f) {
    return f.type == 'M' || f.type == 'G' || (f.type == 'B' && f.length == 10);
}

// Fields holding a 4-byte little-endian integer: the auto-increment and the plain integer.
bool isBinaryInteger(const DbfField& f) {
    return f.type == '+' || f.type == 'I';
}

// Visual FoxPro tables keep their memo pointers as 4-byte integers.
bool allowsBinaryMemoPointers(std::uint8_t version) {
    return version == 0x30 || version == 0x31 || version == 0x32;
}

QString typeShown(char type) {
    const auto u = static_cast<unsigned char>(type);
    return u > 0x20 && u < 0x7F ? QString(QChar::fromLatin1(type))
                                : QStringLiteral("0x%1").arg(u, 2, 16, QLatin1Char('0'));
}

// What is wrong with the width a table's descriptor declares for its type ("a la largeur 2 au lieu
// de 8"), or an empty string. The reader relies on these widths (a date is read as 8 characters, a
// logical as one), so a table that breaks them is refused before any value is read.
QString widthProblem(const DbfField& f, std::uint8_t version) {
    const auto expect = [&](const QString& widths) {
        return QStringLiteral("a la largeur %1 au lieu de %2").arg(f.length).arg(widths);
    };
    switch (f.type) {
        case 'C':
            return f.length >= 1 ? QString() : expect(QStringLiteral("1 à 254"));
        case 'N':
        case 'F':
            if (f.length >= 1 && f.length <= 20 && f.decimals < f.length) return QString();
            return QStringLiteral("a la taille %1,%2 au lieu d'une largeur de 1 à 20 avec moins de décimales")
                .arg(f.length)
                .arg(f.decimals);
        case 'D':
            return f.length == 8 ? QString() : expect(QStringLiteral("8"));
        case 'L':
            return f.length == 1 ? QString() : expect(QStringLiteral("1"));
        case '+':
        case 'I':
            return f.length == 4 ? QString() : expect(QStringLiteral("4"));
        case 'M':
        case 'G':
            if (f.length == 10 || (f.length == 4 && allowsBinaryMemoPointers(version))) return QString();
            return expect(allowsBinaryMemoPointers(version) ? QStringLiteral("10 ou 4") : QStringLiteral("10"));
        case 'B':
            return f.length == 10 ? QString() : expect(QStringLiteral("10"));
        default:
            return QStringLiteral("est d'un type non géré");
    }
}

QString fieldLabel(const DbfField& f) {
    return f.decimals > 0
               ? QStringLiteral("%1 (%2 %3,%4)")
                     .arg(f.name)
                     .arg(QChar::fromLatin1(f.type))
                     .arg(f.length)
                     .arg(f.decimals)
               : QStringLiteral("%1 (%2 %3)").arg(f.name).arg(QChar::fromLatin1(f.type)).arg(f.length);
}

void writeTodayInHeader(std::vector<char>& header) {
    const QDate today = QDate::currentDate();
    header[1] = static_cast<char>(today.year() - 1900);
    header[2] = static_cast<char>(today.month());
    header[3] = static_cast<char>(today.day());
}

void saveFile(const QString& path, std::initializer_list<QByteArrayView> parts) {
    try {
        file::WriteWholeFile(path, parts);
    } catch (const file::FileWriteError& e) {
        // A full disk is reported as the dBase layer's failed write, the text every extraction
        // tells the user as "Espace disque insuffisant"; anything else names the file.
        if (e.diskFull()) throw DbfError(QStringLiteral("Fichier DBF invalide."));
        throw DbfError(e.text());
    }
}

}  // namespace

DbfTable::~DbfTable() = default;

DbfTable::DbfTable(const std::vector<DbfField>& fields, DbfLevel level, const QString& codePage)
    : codec_(&DbfCodec::ForCodePage(codePage)) {
    if (fields.empty()) throw DbfError(QStringLiteral("Une table dBase doit avoir au moins un champ."));
    bool hasMemo = false;
    int offset = 0;
    for (const DbfField& given : fields) {
        DbfField f = given;
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
        const QByteArray name = codec_->Encode(f.name);
        if (name.isEmpty() || name.size() > 10 || name.contains('\0'))
            throw DbfError(
                QStringLiteral("Nom de champ dBase invalide : « %1 » (1 à 10 caractères).").arg(f.name));
        for (const FieldSlot& s : fields_)
            if (s.def.name.compare(f.name, Qt::CaseInsensitive) == 0)
                throw DbfError(QStringLiteral("Le champ %1 est défini deux fois.").arg(f.name));
        switch (f.type) {
            case 'C':
                if (f.length < 1 || f.length > 254)
                    throw DbfError(QStringLiteral("Largeur invalide pour le champ texte %1 : %2 (1 à 254).")
                                       .arg(f.name)
                                       .arg(f.length));
                f.decimals = 0;
                break;
            case 'N':
            case 'F':
                if (f.length < 1 || f.length > 20 || f.decimals < 0 ||
                    (f.decimals > 0 && f.decimals > f.length - 2))
                    throw DbfError(QStringLiteral("Taille invalide pour le champ numérique %1 : %2,%3.")
                                       .arg(f.name)
                                       .arg(f.length)
                                       .arg(f.decimals));
                break;
            case 'D':
                f.length = 8;
                f.decimals = 0;
                break;
            case 'L':
                f.length = 1;
                f.decimals = 0;
                break;
            case 'M':
            case 'B':
                f.length = 10;
                f.decimals = 0;
                hasMemo = true;
                break;
            case '+':
                f.length = 4;
                f.decimals = 0;
                break;
            default:
                throw DbfError(QStringLiteral("Type de champ dBase non géré : %1 (champ %2).")
                                   .arg(QChar::fromLatin1(f.type), f.name));
        }
        fields_.push_back({f, offset});
        offset += f.length;
    }
    recordLength_ = offset + 1;
    const int headerLength = kHeaderSize + kDescriptorSize * static_cast<int>(fields_.size()) + 1;
    if (headerLength > 0xFFFF || recordLength_ > 0xFFFF)
        throw DbfError(QStringLiteral("Trop de champs pour une table dBase."));
    header_.assign(static_cast<size_t>(headerLength), '\0');
    header_[0] = static_cast<char>(hasMemo ? (level == DbfLevel::DBase3 ? 0x83 : 0x8B) : 0x03);
    writeTodayInHeader(header_);
    putLe16(&header_[8], static_cast<std::uint16_t>(headerLength));
    putLe16(&header_[10], static_cast<std::uint16_t>(recordLength_));
    header_[29] = static_cast<char>(DbfCodec::LanguageByteOf(codePage));
    for (size_t i = 0; i < fields_.size(); ++i) {
        char* d = &header_[kHeaderSize + kDescriptorSize * i];
        const DbfField& f = fields_[i].def;
        const QByteArray name = codec_->Encode(f.name);
        std::memcpy(d, name.constData(), static_cast<size_t>(name.size()));
        d[11] = f.type;
        d[16] = static_cast<char>(f.length & 0xFF);
        d[17] = static_cast<char>(f.decimals);
        if (f.type == '+') putLe32(d + kCounterOffset, 1);
    }
    header_[static_cast<size_t>(headerLength) - 1] = '\x0D';
    trailer_ = QByteArray("\x1A", 1);
    modified_ = true;
    counterScanned_ = true;
}

std::unique_ptr<DbfTable> DbfTable::Open(const QString& givenPath) {
    const QString path = ResolvePathNoCase(givenPath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbfError(QStringLiteral("Ouverture du fichier %1 impossible : %2")
                           .arg(QDir::toNativeSeparators(givenPath), file.errorString()));
    const QByteArray bytes = file.readAll();
    const QString shown = QDir::toNativeSeparators(path);
    if (bytes.size() < kHeaderSize + 1)
        throw DbfError(QStringLiteral("Le fichier %1 n'est pas une table dBase.").arg(shown));
    const char* b = bytes.constData();
    const int count = static_cast<int>(std::min<std::uint32_t>(le32(b + 4), std::numeric_limits<int>::max()));
    const int headerLength = le16(b + 8);
    const int recordLength = le16(b + 10);
    if (headerLength < kHeaderSize + 1 || headerLength > bytes.size() || recordLength < 1)
        throw DbfError(
            QStringLiteral("Le fichier %1 n'est pas une table dBase (en-tête invalide).").arg(shown));

    auto t = std::unique_ptr<DbfTable>(new DbfTable());
    t->path_ = path;
    t->header_.assign(b, b + headerLength);
    t->codec_ = &DbfCodec::ForCodePage(DbfCodec::CodePageOfLanguageByte(static_cast<std::uint8_t>(b[29])));
    const auto damaged = [&](const QString& why) {
        return DbfError(QStringLiteral("La table dBase %1 est endommagée : %2.").arg(shown, why));
    };
    const std::uint8_t version = static_cast<std::uint8_t>(b[0]);
    int at = kHeaderSize;
    qint64 offset = 0;
    for (; at + kDescriptorSize <= headerLength && b[at] != '\x0D'; at += kDescriptorSize) {
        const char* d = b + at;
        DbfField f;
        const size_t nameLength = strnlen(d, 11);
        f.name = t->codec_->Decode(std::string_view(d, nameLength)).trimmed();
        f.type = d[11];
        f.length = static_cast<unsigned char>(d[16]);
        f.decimals = static_cast<unsigned char>(d[17]);
        if (f.type == 'C') {  // texts wider than 255 keep the high byte of their width in the decimals
            f.length |= f.decimals << 8;
            f.decimals = 0;
        }
        const QString label = f.name.isEmpty() ? QStringLiteral("n° %1").arg(t->fields_.size() + 1) : f.name;
        if (f.name.isEmpty())
            throw damaged(QStringLiteral("le champ %1 n'a pas de nom").arg(label));
        const QString problem = widthProblem(f, version);
        if (!problem.isEmpty())
            throw damaged(QStringLiteral("le champ %1 (type %2) %3").arg(label, typeShown(f.type), problem));
        t->fields_.push_back({f, static_cast<int>(offset)});
        offset += f.length;
    }
    if (t->fields_.empty())
        throw DbfError(
            QStringLiteral("Le fichier %1 n'est pas une table dBase (champs invalides).").arg(shown));
    // The descriptors end with a carriage return inside the declared header (a few writers put
    // more after it, which is kept as it is).
    if (at >= headerLength || b[at] != '\x0D')
        throw damaged(QStringLiteral("la longueur d'en-tête annoncée (%1 octets) ne correspond pas à ses %2 champs")
                          .arg(headerLength)
                          .arg(t->fields_.size()));
    if (offset + 1 != recordLength)
        throw damaged(QStringLiteral("la longueur d'enregistrement annoncée (%1) n'est pas la somme des largeurs "
                                     "de ses champs plus un (%2)")
                          .arg(recordLength)
                          .arg(offset + 1));
    t->recordLength_ = recordLength;
    const qint64 dataEnd = static_cast<qint64>(headerLength) + static_cast<qint64>(count) * recordLength;
    if (dataEnd > bytes.size())
        throw DbfError(QStringLiteral("La table dBase %1 est tronquée : %2 enregistrements annoncés.")
                           .arg(shown)
                           .arg(count));
    t->count_ = count;
    t->records_.assign(b + headerLength, b + dataEnd);
    t->trailer_ = bytes.mid(static_cast<qsizetype>(dataEnd));

    if (t->HasMemoFields()) {
        const QFileInfo info(path);
        const QString memoPath =
            FindFileNoCase(info.path(), info.completeBaseName() + QStringLiteral(".dbt"));
        if (!memoPath.isEmpty()) {
            QFile memoFile(memoPath);
            if (!memoFile.open(QIODevice::ReadOnly))
                throw DbfError(QStringLiteral("Ouverture du fichier %1 impossible : %2")
                                   .arg(QDir::toNativeSeparators(memoPath), memoFile.errorString()));
            const auto style = t->Version() == 0x83 ? DbfMemo::Style::DBase3 : DbfMemo::Style::DBase4;
            t->memo_ = DbfMemo::FromBytes(memoFile.readAll(), style, memoPath);
            t->memoPath_ = memoPath;
        }
    }
    return t;
}

bool DbfTable::HasMemoFields() const {
    return std::any_of(fields_.begin(), fields_.end(), [](const FieldSlot& s) { return isMemoType(s.def); });
}

int DbfTable::FieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].def.name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

QString DbfTable::memoPathFor(const QString& dbfPath) const {
    if (dbfPath == path_ && !memoPath_.isEmpty()) return memoPath_;
    const QFileInfo info(dbfPath);
    const QString base = info.completeBaseName();
    const QString existing = FindFileNoCase(info.path(), base + QStringLiteral(".dbt"));
    if (!existing.isEmpty()) return existing;
    const bool upper = info.suffix() == info.suffix().toUpper() && !info.suffix().isEmpty();
    return QDir(info.path()).filePath(base + (upper ? QStringLiteral(".DBT") : QStringLiteral(".dbt")));
}

DbfMemo& DbfTable::memo() {
    if (!memo_) {
        const auto style = Version() == 0x83 ? DbfMemo::Style::DBase3 : DbfMemo::Style::DBase4;
        memo_ = DbfMemo::Create(style, QFileInfo(path_).completeBaseName());
    }
    return *memo_;
}

void DbfTable::Save(const QString& path) {
    if (path.isEmpty()) throw DbfError(QStringLiteral("Aucun nom de fichier pour la table dBase."));
    if (HasMemoFields() && !memo_) {
        const auto style = Version() == 0x83 ? DbfMemo::Style::DBase3 : DbfMemo::Style::DBase4;
        memo_ = DbfMemo::Create(style, QFileInfo(path).completeBaseName());
    }
    if (modified_) writeTodayInHeader(header_);
    putLe32(&header_[4], static_cast<std::uint32_t>(count_));
    const QString memoTarget = memo_ ? memoPathFor(path) : QString();
    if (memo_ && memoPath_.isEmpty()) memo_->SetTableName(QFileInfo(path).completeBaseName());
    // The memo file first: its entries are only appended, so the old table still reads it.
    // A memo file made for this save goes again when the table cannot follow it.
    bool newMemo = false;
    if (memo_ && (memo_->Modified() || memoTarget != memoPath_)) {
        newMemo = !QFileInfo::exists(memoTarget);
        saveFile(memoTarget, {memo_->Bytes()});
    }
    try {
        saveFile(path, {QByteArrayView(header_.data(), static_cast<qsizetype>(header_.size())),
                        QByteArrayView(records_.data(), static_cast<qsizetype>(records_.size())), trailer_});
    } catch (const DbfError&) {
        if (newMemo) QFile::remove(memoTarget);
        throw;
    }
    path_ = path;
    memoPath_ = memoTarget;
    modified_ = false;
    if (memo_) {
        memo_->SetUnmodified();
        memo_->SetShownName(memoTarget);
    }
}

// ---- records -----------------------------------------------------------------------------------

void DbfTable::checkRecord(int record) const {
    if (record < 0 || record >= count_)
        throw DbfError(QStringLiteral("Enregistrement %1 hors de la table (%2 enregistrements).")
                           .arg(record + 1)
                           .arg(count_));
}

const DbfTable::FieldSlot& DbfTable::slot(int field) const {
    if (field < 0 || field >= FieldCount())
        throw DbfError(QStringLiteral("Champ %1 hors de la table.").arg(field));
    return fields_[static_cast<size_t>(field)];
}

const char* DbfTable::cell(int record, int field) const {
    checkRecord(record);
    return records_.data() + static_cast<size_t>(record) * static_cast<size_t>(recordLength_) + 1 +
           static_cast<size_t>(slot(field).offset);
}

char* DbfTable::cell(int record, int field) {
    return const_cast<char*>(static_cast<const DbfTable*>(this)->cell(record, field));
}

std::string_view DbfTable::Raw(int record, int field) const {
    return std::string_view(cell(record, field), static_cast<size_t>(slot(field).def.length));
}

bool DbfTable::IsDeleted(int record) const {
    checkRecord(record);
    return records_[static_cast<size_t>(record) * static_cast<size_t>(recordLength_)] == '*';
}

void DbfTable::SetDeleted(int record, bool deleted) {
    checkRecord(record);
    records_[static_cast<size_t>(record) * static_cast<size_t>(recordLength_)] = deleted ? '*' : ' ';
    modified_ = true;
}

std::uint32_t DbfTable::autoCounter(int field) const {
    return le32(&header_[kHeaderSize + kDescriptorSize * static_cast<size_t>(field) + kCounterOffset]);
}

void DbfTable::setAutoCounter(int field, std::uint32_t next) {
    putLe32(&header_[kHeaderSize + kDescriptorSize * static_cast<size_t>(field) + kCounterOffset], next);
}

int DbfTable::AppendRecord() {
    if (count_ == std::numeric_limits<int>::max()) throw DbfError(QStringLiteral("Table dBase pleine."));
    if (!counterScanned_) {
        // A table written elsewhere may not keep the counter: continue after its greatest value.
        for (int f = 0; f < FieldCount(); ++f) {
            if (fields_[static_cast<size_t>(f)].def.type != '+') continue;
            std::uint32_t next = std::max<std::uint32_t>(autoCounter(f), 1);
            for (int r = 0; r < count_; ++r) {
                const std::uint32_t v = le32(cell(r, f));
                if (v < 0x80000000u && v >= next) next = v + 1;
            }
            setAutoCounter(f, next);
        }
        counterScanned_ = true;
    }
    records_.resize(records_.size() + static_cast<size_t>(recordLength_), ' ');
    ++count_;
    for (int f = 0; f < FieldCount(); ++f) {
        if (fields_[static_cast<size_t>(f)].def.type != '+') continue;
        const std::uint32_t next = autoCounter(f);
        putLe32(cell(count_ - 1, f), next);
        setAutoCounter(f, next + 1);
    }
    modified_ = true;
    return count_ - 1;
}

void DbfTable::KeepRecords(const std::vector<bool>& keep) {
    size_t out = 0;
    const size_t len = static_cast<size_t>(recordLength_);
    for (int r = 0; r < count_; ++r) {
        if (static_cast<size_t>(r) < keep.size() && !keep[static_cast<size_t>(r)]) continue;
        if (out != static_cast<size_t>(r))
            std::memmove(records_.data() + out * len, records_.data() + static_cast<size_t>(r) * len, len);
        ++out;
    }
    if (out != static_cast<size_t>(count_)) {
        records_.resize(out * len);
        count_ = static_cast<int>(out);
        modified_ = true;
    }
}

// ---- reading -----------------------------------------------------------------------------------

namespace {

std::uint32_t memoBlock(std::string_view raw, const DbfField& f) {
    if (raw.size() == 4) return le32(raw.data());
    const std::string_view t = trimmed(raw);
    if (t.empty()) return 0;
    std::uint32_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        throw DbfError(QStringLiteral("Référence de mémo invalide dans le champ %1 : « %2 ».")
                           .arg(f.name, QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()))));
    return v;
}

}  // namespace

std::string_view DbfTable::NumberText(int record, int field) const {
    return trimmed(Raw(record, field));
}

bool DbfTable::IsNull(int record, int field) const {
    const std::string_view raw = Raw(record, field);
    switch (slot(field).def.type) {
        case 'C':
            return false;
        case 'L':
            return raw[0] == ' ' || raw[0] == '?' || raw[0] == '\0';
        case 'D': {
            const std::string_view t = trimmed(raw);
            return t.empty() || t.find_first_not_of('0') == std::string_view::npos;
        }
        case '+':
        case 'I':
            return false;
        default:
            if (isMemoType(slot(field).def)) return memoBlock(raw, slot(field).def) == 0;
            return trimmed(raw).empty();
    }
}

QString DbfTable::AsString(int record, int field) const {
    const DbfField& f = slot(field).def;
    if (f.type == 'C') return codec_->Decode(rightTrimmed(Raw(record, field)));
    if (isMemoType(f)) return codec_->Decode(AsBytes(record, field).toStdString());
    if (isBinaryInteger(f)) return QString::number(AsInteger(record, field));
    const std::string_view t = trimmed(Raw(record, field));
    return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
}

void DbfTable::AsUtf8(int record, int field, std::string& out) const {
    const DbfField& f = slot(field).def;
    if (f.type == 'C') {
        codec_->DecodeToUtf8(rightTrimmed(Raw(record, field)), out);
    } else if (isMemoType(f)) {
        const QByteArray b = AsBytes(record, field);
        codec_->DecodeToUtf8(std::string_view(b.constData(), static_cast<size_t>(b.size())), out);
    } else {
        out = AsString(record, field).toStdString();
    }
}

std::int64_t DbfTable::AsInteger(int record, int field) const {
    const DbfField& f = slot(field).def;
    if (isBinaryInteger(f)) return static_cast<std::int32_t>(le32(cell(record, field)));
    if (f.type != 'N' && f.type != 'F') wrongType(field, "un nombre");
    const std::string_view t = trimmed(Raw(record, field));
    if (t.empty()) return 0;
    std::int64_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
    const double d = AsFloat(record, field);
    if (!(std::fabs(d) < 9.2e18))
        throw DbfError(QStringLiteral("Nombre hors limites dans le champ %1.").arg(f.name));
    return std::llround(d);
}

double DbfTable::AsFloat(int record, int field) const {
    const DbfField& f = slot(field).def;
    if (isBinaryInteger(f)) return static_cast<double>(AsInteger(record, field));
    if (f.type != 'N' && f.type != 'F') wrongType(field, "un nombre");
    const std::string_view view = trimmed(Raw(record, field));
    if (view.empty()) return 0.0;
    double v = 0;
    const char* begin = view.data() + (view.front() == '+' ? 1 : 0);
    const auto r = std::from_chars(begin, view.data() + view.size(), v);
    if (r.ec == std::errc() && r.ptr == view.data() + view.size()) return v;
    std::string t(begin, view.data() + view.size());  // a decimal comma, as some writers put
    std::replace(t.begin(), t.end(), ',', '.');
    const auto again = std::from_chars(t.data(), t.data() + t.size(), v);
    if (again.ec != std::errc() || again.ptr != t.data() + t.size())
        throw DbfError(QStringLiteral("Valeur numérique invalide dans le champ %1 : « %2 ».")
                           .arg(f.name, QString::fromLatin1(t.c_str())));
    return v;
}

Currency DbfTable::AsCurrency(int record, int field) const {
    const DbfField& f = slot(field).def;
    if (isBinaryInteger(f)) return Currency::fromUnits(AsInteger(record, field));
    if (f.type != 'N' && f.type != 'F') wrongType(field, "un montant");
    const std::string_view t = trimmed(Raw(record, field));
    if (t.empty()) return Currency();
    std::optional<Currency> c;
    try {
        c = Currency::parse(t.data(), t.size());
    } catch (const CurrencyOverflow&) {
    }
    if (!c) {
        // Exponent notation, which F fields may hold.
        const double d = AsFloat(record, field);
        if (!(std::fabs(d) < 9.2e14))
            throw DbfError(QStringLiteral("Montant hors limites dans le champ %1.").arg(f.name));
        return Currency::fromDouble(d);
    }
    return *c;
}

QDate DbfTable::AsDate(int record, int field) const {
    const DbfField& f = slot(field).def;
    if (f.type != 'D') wrongType(field, "une date");
    if (IsNull(record, field)) return QDate();
    const std::string_view t = Raw(record, field);
    int y = 0, m = 0, d = 0;
    const bool ok = std::from_chars(t.data(), t.data() + 4, y).ptr == t.data() + 4 &&
                    std::from_chars(t.data() + 4, t.data() + 6, m).ptr == t.data() + 6 &&
                    std::from_chars(t.data() + 6, t.data() + 8, d).ptr == t.data() + 8;
    const QDate date = ok ? QDate(y, m, d) : QDate();
    if (!date.isValid())
        throw DbfError(QStringLiteral("Date invalide dans le champ %1 : « %2 ».")
                           .arg(f.name, QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()))));
    return date;
}

bool DbfTable::AsBoolean(int record, int field) const {
    const DbfField& f = slot(field).def;
    if (f.type != 'L') wrongType(field, "une valeur logique");
    const char c = Raw(record, field)[0];
    if (std::strchr("TtYy", c) && c != '\0') return true;
    if ((std::strchr("FfNn", c) && c != '\0') || IsNull(record, field)) return false;
    throw DbfError(QStringLiteral("Valeur logique invalide dans le champ %1 : « %2 ».")
                       .arg(f.name, QChar::fromLatin1(c)));
}

QByteArray DbfTable::AsBytes(int record, int field) const {
    const DbfField& f = slot(field).def;
    if (!isMemoType(f)) {
        const std::string_view raw = Raw(record, field);
        return QByteArray(raw.data(), static_cast<qsizetype>(raw.size()));
    }
    const std::uint32_t block = memoBlock(Raw(record, field), f);
    if (block == 0) return QByteArray();
    if (!memo_)
        throw DbfError(QStringLiteral("Fichier mémo introuvable pour la table %1.")
                           .arg(QDir::toNativeSeparators(path_)));
    return memo_->Read(block, QStringLiteral("champ %1, enregistrement %2").arg(f.name).arg(record + 1));
}

// ---- writing -----------------------------------------------------------------------------------

void DbfTable::wrongType(int field, const char* what) const {
    const DbfField& f = slot(field).def;
    throw DbfError(
        QStringLiteral("Le champ %1 ne peut pas recevoir %2.").arg(fieldLabel(f), QString::fromUtf8(what)));
}

void DbfTable::put(int record, int field, std::string_view text, bool rightAlign) {
    const DbfField& f = slot(field).def;
    char* c = cell(record, field);
    const size_t width = static_cast<size_t>(f.length);
    if (text.size() > width) {
        throw DbfError(
            QStringLiteral("La valeur « %1 » est trop longue pour le champ %2 (%3 caractères au plus).")
                .arg(codec_->Decode(text), f.name)
                .arg(f.length));
    }
    std::memset(c, ' ', width);
    if (!text.empty())  // an empty view may have no data at all, which memcpy must not be given
        std::memcpy(c + (rightAlign ? width - text.size() : 0), text.data(), text.size());
    modified_ = true;
}

void DbfTable::putNumberText(int record, int field, const std::string& text) {
    const DbfField& f = slot(field).def;
    if (text.size() > static_cast<size_t>(f.length))
        throw DbfError(QStringLiteral("La valeur %1 ne tient pas dans le champ %2.")
                           .arg(QString::fromStdString(text), fieldLabel(f)));
    put(record, field, text, true);
}

void DbfTable::SetNull(int record, int field) {
    const DbfField& f = slot(field).def;
    checkRecord(record);
    if (isBinaryInteger(f)) wrongType(field, "une valeur nulle");
    if (f.type == 'L')
        put(record, field, "?", false);
    else
        put(record, field, std::string_view(), false);
}

void DbfTable::SetString(int record, int field, const QString& value) {
    const DbfField& f = slot(field).def;
    checkRecord(record);
    if (f.type == 'C') {
        const QByteArray b = codec_->Encode(value);
        put(record, field, std::string_view(b.constData(), static_cast<size_t>(b.size())), false);
    } else if (f.type == 'M') {
        SetBytes(record, field, codec_->Encode(value));
    } else {
        wrongType(field, "un texte");
    }
}

void DbfTable::SetUtf8(int record, int field, std::string_view value) {
    const DbfField& f = slot(field).def;
    checkRecord(record);
    if (f.type == 'C') {
        const QByteArray b = codec_->EncodeUtf8(value);
        put(record, field, std::string_view(b.constData(), static_cast<size_t>(b.size())), false);
    } else if (f.type == 'M') {
        SetBytes(record, field, codec_->EncodeUtf8(value));
    } else {
        wrongType(field, "un texte");
    }
}

void DbfTable::SetInteger(int record, int field, std::int64_t value) {
    const DbfField& f = slot(field).def;
    checkRecord(record);
    if (isBinaryInteger(f)) {
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
            throw DbfError(
                QStringLiteral("La valeur %1 ne tient pas dans le champ %2.").arg(value).arg(fieldLabel(f)));
        putLe32(cell(record, field), static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
        if (f.type == '+' && value >= 0 && static_cast<std::uint32_t>(value) >= autoCounter(field))
            setAutoCounter(field, static_cast<std::uint32_t>(value) + 1);
        modified_ = true;
        return;
    }
    if (f.type != 'N' && f.type != 'F') wrongType(field, "un nombre");
    std::string text = std::to_string(value);
    if (f.decimals > 0) text += '.' + std::string(static_cast<size_t>(f.decimals), '0');
    putNumberText(record, field, text);
}

void DbfTable::SetFloat(int record, int field, double value) {
    const DbfField& f = slot(field).def;
    checkRecord(record);
    if (isBinaryInteger(f)) {
        SetInteger(record, field, std::llround(value));
        return;
    }
    if (f.type != 'N' && f.type != 'F') wrongType(field, "un nombre");
    if (!std::isfinite(value))
        throw DbfError(QStringLiteral("Valeur numérique invalide pour le champ %1.").arg(f.name));
    // Locale-independent: the program's C library locale may use a decimal comma.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, f.decimals);
    if (r.ec != std::errc()) throw DbfError(QStringLiteral("Valeur numérique invalide pour le champ %1.").arg(f.name));
    std::string text(buf, r.ptr);
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);  // no "-0.00"
    putNumberText(record, field, text);
}

void DbfTable::SetCurrency(int record, int field, Currency value) {
    const DbfField& f = slot(field).def;
    checkRecord(record);
    if (f.type != 'N' && f.type != 'F') wrongType(field, "un montant");
    std::string text = value.toString(std::min(f.decimals, 4)).toStdString();
    if (f.decimals > 4) text += std::string(static_cast<size_t>(f.decimals - 4), '0');
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    putNumberText(record, field, text);
}

void DbfTable::SetDate(int record, int field, const QDate& value) {
    const DbfField& f = slot(field).def;
    checkRecord(record);
    if (f.type != 'D') wrongType(field, "une date");
    if (!value.isValid()) {
        put(record, field, std::string_view(), false);
        return;
    }
    if (value.year() < 1 || value.year() > 9999)
        throw DbfError(QStringLiteral("Date hors limites pour le champ %1.").arg(f.name));
    put(record, field, value.toString(QStringLiteral("yyyyMMdd")).toStdString(), false);
}

void DbfTable::SetBoolean(int record, int field, bool value) {
    const DbfField& f = slot(field).def;
    checkRecord(record);
    if (f.type != 'L') wrongType(field, "une valeur logique");
    put(record, field, value ? "T" : "F", false);
}

void DbfTable::SetBytes(int record, int field, const QByteArray& value) {
    const DbfField& f = slot(field).def;
    checkRecord(record);
    if (!isMemoType(f)) wrongType(field, "un mémo");
    if (value.isEmpty()) {
        put(record, field, std::string_view(), false);
        return;
    }
    const std::uint32_t block = memo().Append(value);
    if (f.length == 4) {
        putLe32(cell(record, field), block);
        modified_ = true;
    } else {
        put(record, field, std::to_string(block), true);
    }
}

}  // namespace qor::dbf
