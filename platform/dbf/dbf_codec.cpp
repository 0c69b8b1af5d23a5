/*
 * Converts text between Unicode and the code page of a dBase file, and maps header language bytes
 * to code page names and back. ForCodePage builds a codec on first request and shares it
 * afterwards; the constructor checks the name and, for a single-byte page, fills the lookup
 * tables. Decoding and encoding only read those tables, or call the code page functions when the
 * page is multi-byte.
 */
#include "platform/dbf/dbf_codec.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/dbf/dbf_error.h"
#include "platform/text/codepage.h"

namespace qor::dbf {
namespace {

struct LanguageEntry {
    std::uint8_t byte;
    const char* codePage;
};

// Language bytes of the dBase and FoxPro family. The first entry of a code page is the one written.
constexpr LanguageEntry kLanguages[] = {
    {0x57, "CP1252"}, {0x03, "CP1252"},    {0x58, "CP1252"}, {0x59, "CP1252"}, {0x02, "CP850"},
    {0x0A, "CP850"},  {0x0E, "CP850"},     {0x10, "CP850"},  {0x12, "CP850"},  {0x14, "CP850"},
    {0x16, "CP850"},  {0x1A, "CP850"},     {0x1D, "CP850"},  {0x25, "CP850"},  {0x37, "CP850"},
    {0x01, "CP437"},  {0x09, "CP437"},     {0x0B, "CP437"},  {0x0D, "CP437"},  {0x0F, "CP437"},
    {0x11, "CP437"},  {0x15, "CP437"},     {0x18, "CP437"},  {0x19, "CP437"},  {0x1B, "CP437"},
    {0x1C, "CP863"},  {0x08, "CP865"},     {0x17, "CP865"},  {0x66, "CP865"},  {0x1F, "CP852"},
    {0x22, "CP852"},  {0x23, "CP852"},     {0x40, "CP852"},  {0x64, "CP852"},  {0x24, "CP860"},
    {0x26, "CP866"},  {0x65, "CP866"},     {0x67, "CP861"},  {0x6A, "CP737"},  {0x6B, "CP857"},
    {0x7D, "CP1255"}, {0x7E, "CP1256"},    {0xC8, "CP1250"}, {0xC9, "CP1251"}, {0xCA, "CP1254"},
    {0xCB, "CP1253"}, {0x7C, "CP874"},     {0x50, "CP874"},  {0x13, "CP932"},  {0x7B, "CP932"},
    {0x4D, "CP936"},  {0x7A, "CP936"},     {0x4E, "CP949"},  {0x79, "CP949"},  {0x4F, "CP950"},
    {0x78, "CP950"},  {0x04, "MACINTOSH"},
};

// Decides whether a codec may use the tables. A multi-byte page absent from this list would be
// decoded one byte at a time, which breaks its two-byte characters.
bool isMultiByte(const QString& codePage) {
    static const char* const multi[] = {"CP932", "CP936", "CP949", "CP950"};
    for (const char* m : multi)
        if (codePage.compare(QLatin1String(m), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

QString DbfCodec::CodePageOfLanguageByte(std::uint8_t languageByte) {
    for (const auto& e : kLanguages)
        if (e.byte == languageByte) return QString::fromLatin1(e.codePage);
    return QStringLiteral("CP1252");
}

// Ignores case and stops at the first match: "cp850" gives 0x02, although ten other bytes also
// read as CP850.
std::uint8_t DbfCodec::LanguageByteOf(const QString& codePage) {
    for (const auto& e : kLanguages)
        if (codePage.compare(QLatin1String(e.codePage), Qt::CaseInsensitive) == 0) return e.byte;
    return 0;
}

// The returned reference stays valid after the lock is released, because entries are never removed
// and each codec sits behind its own pointer, which the map does not move.
const DbfCodec& DbfCodec::ForCodePage(const QString& codePage) {
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<DbfCodec>> codecs;
    // "cp1252" and "CP1252" must share one codec, since each holds a table of 65536 entries.
    const QString key = codePage.toUpper();
    std::lock_guard lock(mutex);
    auto it = codecs.find(key);
    // The codec is built while the lock is held, so two threads cannot build the same one. If the
    // constructor throws, nothing has been inserted and the next call tries again.
    if (it == codecs.end()) it = codecs.emplace(key, std::make_unique<DbfCodec>(key)).first;
    return *it->second;
}

DbfCodec::DbfCodec(const QString& codePage) : codePage_(codePage), iconvName_(codePage.toLatin1()) {
    try {
        // Encoding one letter shows at once whether the name is known, so the failure comes from
        // the constructor and not from a later conversion.
        encodeCodePage(QStringLiteral("A"), iconvName_.constData());
    } catch (const CodePageError&) {
        throw DbfError(QStringLiteral("Page de code inconnue : %1").arg(codePage));
    }
    if (isMultiByte(codePage)) return;
    singleByte_ = true;
    fromUnicode_.fill(0);
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        QString c =
            b < 0x80 ? QString(QChar(b)) : decodeCodePage(QByteArray(&byte, 1), iconvName_.constData());
        // A byte that does not decode to exactly one UTF-16 unit is shown as a question mark,
        // which keeps one character per byte in Decode.
        if (c.size() != 1 || (c == QLatin1String("?") && b != '?')) c = QStringLiteral("?");
        toUnicode_[static_cast<size_t>(b)] = c.at(0).unicode();
        toUtf8_[static_cast<size_t>(b)] = c.toStdString();
        // Bytes without a character are kept out of the reverse table; only 0x3F may stand for the
        // question mark. In CP1252 byte 0x80 is the euro sign, so fromUnicode_[0x20AC] becomes
        // 0x80.
        if (c.at(0).unicode() != u'?' || b == '?')
            fromUnicode_[c.at(0).unicode()] = static_cast<std::uint8_t>(b);
    }
}

QString DbfCodec::Decode(std::string_view bytes) const {
    if (!singleByte_)
        return decodeCodePage(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                              iconvName_.constData());
    // The buffer can start uninitialized because the loop writes one unit for each input byte.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (size_t i = 0; i < bytes.size(); ++i) d[i] = QChar(toUnicode_[static_cast<unsigned char>(bytes[i])]);
    return out;
}

// Reuses the capacity of out from one cell to the next. The bytes must not view out itself, which
// is cleared first.
void DbfCodec::DecodeToUtf8(std::string_view bytes, std::string& out) const {
    out.clear();
    if (!singleByte_) {
        out = Decode(bytes).toStdString();
        return;
    }
    out.reserve(bytes.size() + 8);
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // ASCII is the same in UTF-8; other bytes may grow, as 0xE9 in CP1252 becomes the two
        // bytes C3 A9.
        if (u < 0x80)
            out += c;
        else
            out += toUtf8_[u];
    }
}

QByteArray DbfCodec::Encode(const QString& text) const {
    if (!singleByte_) return encodeCodePage(text, iconvName_.constData());
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (QChar::isHighSurrogate(u)) {
            // A character stored as a surrogate pair gives a single question mark, so the low half
            // is skipped too.
            out += '?';
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        } else {
            // Zero can mean "not in the code page" here because U+0000 was already handled by the
            // ASCII branch.
            const std::uint8_t b = fromUnicode_[u];
            out += b != 0 ? static_cast<char>(b) : '?';
        }
    }
    return out;
}

QByteArray DbfCodec::EncodeUtf8(std::string_view utf8) const {
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    // Pure ASCII input is copied as it is, which saves the detour through QString.
    if (ascii) return QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return Encode(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace qor::dbf
