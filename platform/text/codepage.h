#pragma once
// Code-page conversion through iconv: dBase and fixed-width files are written in CP1252 or CP850.
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace qor {

class CodePageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `codePage` is an iconv name such as "CP1252", "CP850", "ISO-8859-1".
// Characters the code page cannot hold become "?" (the files must still be written).
QByteArray encodeCodePage(const QString& text, const char* codePage);
QString decodeCodePage(const QByteArray& bytes, const char* codePage);
// True when every character of `text` exists in the code page.
bool fitsCodePage(const QString& text, const char* codePage);

}  // namespace qor
