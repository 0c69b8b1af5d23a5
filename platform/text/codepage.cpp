/*
 * Converts text to and from a code page with iconv, opening a new converter for each call.
 * Encoding goes through UTF-32, decoding through UTF-8, and both share the loop in Iconv::convert,
 * which puts a replacement where a character fails and carries on. The fit test runs the same
 * conversion and keeps only its verdict. An unknown code page throws CodePageError before anything
 * is converted.
 */
#include "codepage.h"

#include <QList>
#include <iconv.h>

#include <cerrno>
#include <string>

namespace qor {
namespace {

class Iconv {
public:
    // When this throws, the destructor does not run, so iconv_close never sees the failed handle.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw CodePageError(std::string("Code page inconnue : ") + to + " / " + from);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts; returns false when a character could not be converted (replaced by `replacement`).
    bool convert(const QByteArray& in, QByteArray& out, const QByteArray& replacement, int unitSize) {
        bool exact = true;
        out.clear();
        out.reserve(in.size() * 2 + 8);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = static_cast<size_t>(in.size());
        char buf[4096];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // Appended before the error is looked at: iconv stops at the failing character, but
            // what it wrote before that is valid.
            out.append(buf, static_cast<qsizetype>(sizeof buf - dstLeft));
            if (r == static_cast<size_t>(-1)) {
                // Only the 4096-byte buffer is full; src and srcLeft have moved on, so the next
                // turn continues from there.
                if (errno == E2BIG) continue;
                exact = false;
                out.append(replacement);
                // Steps over one failed unit, 4 bytes for UTF-32 or 1 for a code page, limited to
                // what is left so that srcLeft cannot wrap below zero.
                const size_t skip = std::min<size_t>(static_cast<size_t>(unitSize), srcLeft);
                src += skip;
                srcLeft -= skip;
            }
        }
        return exact;
    }

private:
    iconv_t cd_;
};

}  // namespace

QByteArray encodeCodePage(const QString& text, const char* codePage) {
    // Convert from UTF-32 so that one failed character is skipped as one unit.
    const auto ucs4 = text.toUcs4();
    QByteArray in(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * 4);
    Iconv cv(codePage, "UTF-32LE");
    QByteArray out;
    cv.convert(in, out, "?", 4);
    return out;
}

QString decodeCodePage(const QByteArray& bytes, const char* codePage) {
    Iconv cv("UTF-8", codePage);
    QByteArray out;
    cv.convert(bytes, out, "?", 1);
    return QString::fromUtf8(out);
}

// Empty text fits: the loop is not entered and the result stays true.
bool fitsCodePage(const QString& text, const char* codePage) {
    const auto ucs4 = text.toUcs4();
    QByteArray in(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * 4);
    Iconv cv(codePage, "UTF-32LE");
    QByteArray out;
    return cv.convert(in, out, "?", 4);
}

}  // namespace qor
