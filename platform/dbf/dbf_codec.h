#pragma once
// Text of dBase files in their code page. The header's language byte names the code page; the suite
// writes CP1252. Single-byte code pages are converted through tables built once (a table of a
// hundred thousand records converts millions of cells); the others go through iconv.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor::dbf {

class DbfCodec {
  public:
    // The codec of an iconv code-page name ("CP1252", "CP850"...). Throws DbfError when unknown.
    static const DbfCodec& ForCodePage(const QString& codePage);
    // The code page a header's language byte names; 0 (none given) reads as CP1252.
    static QString CodePageOfLanguageByte(std::uint8_t languageByte);
    // The language byte written for a code page (0 when it has none).
    static std::uint8_t LanguageByteOf(const QString& codePage);

    const QString& CodePage() const { return codePage_; }
    QString Decode(std::string_view bytes) const;
    void DecodeToUtf8(std::string_view bytes, std::string& out) const;
    // Characters the code page cannot hold become "?".
    QByteArray Encode(const QString& text) const;
    QByteArray EncodeUtf8(std::string_view utf8) const;

    explicit DbfCodec(const QString& codePage);

  private:
    QString codePage_;
    QByteArray iconvName_;
    bool singleByte_ = false;
    std::array<char16_t, 256> toUnicode_{};
    std::array<std::string, 256> toUtf8_{};
    std::array<std::uint8_t, 65536> fromUnicode_{};  // 0: not in the code page (except U+0000)
};

}  // namespace qor::dbf
