#include "framework/site_password/site_password.h"

#include <sodium.h>

#include <QDir>
#include <QFileInfo>

#include "platform/config/ini_file.h"

namespace qor {

namespace {

constexpr int kLettres = sizeof(kAlphabetLettreCle) - 1;
constexpr int kSorties = sizeof(kAlphabetSortie) - 1;
static_assert(kLettres == 23 && kSorties == 15);

constexpr std::int64_t kNumeros = 10'000'000;  // establishment numbers have 7 digits

// The number written by the first `n` characters of a code, which must be ASCII digits.
std::int64_t numero(const QString& code, int n) {
    std::int64_t v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (code[i].unicode() - u'0');
    return v;
}

bool chiffreAscii(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

QString codeDe(std::int64_t n) {
    return QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')) + LettreCle(n);
}

// The entry of `dossier` named `nom`: the exact name when it exists, else the first entry (in name
// order) whose name differs only by letter case. Empty when there is none.
QString entreeSansCasse(const QString& dossier, const QString& nom) {
    const QDir dir(dossier);
    if (QFileInfo::exists(dir.filePath(nom))) return dir.filePath(nom);
    const QStringList entrees =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : entrees)
        if (e.compare(nom, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return {};
}

}  // namespace

QChar LettreCle(std::int64_t n) {
    const auto i = ((n % kLettres) + kLettres) % kLettres;
    return QLatin1Char(kAlphabetLettreCle[i]);
}

bool CodeEtabValide(const QString& code) {
    if (code.size() != 8) return false;
    for (int i = 0; i < 7; ++i)
        if (!chiffreAscii(code[i])) return false;
    return code[7] == LettreCle(numero(code, 7));
}

QString DeriverMotDePasse(const QString& source) {
    if (!CodeEtabValide(source)) return {};
    const QChar cle[3] = {LettreCle(numero(source, 6)), LettreCle(numero(source, 5)),
                          LettreCle(numero(source, 4))};
    QString out;
    out.reserve(source.size());
    for (int i = 0; i < source.size(); ++i) {
        const auto index = (source[i].unicode() ^ cle[i % 3].unicode()) % kSorties;
        out += QLatin1Char(kAlphabetSortie[index]);
    }
    return out;
}

QString LireSourceMdp(const QString& racine) {
    if (racine.trimmed().isEmpty()) return kErreur;
    QString chemin = racine;
    for (const char* nom : {"RevOzara", "KLV_Inst", "Param", "Klv_Inst.ini"}) {
        chemin = entreeSansCasse(chemin, QString::fromLatin1(nom));
        if (chemin.isEmpty()) return kErreur;
    }
    if (!QFileInfo(chemin).isFile()) return kErreur;
    try {
        const config::IniFile ini(chemin);
        const QString source =
            ini.ReadString(QStringLiteral("GENERAL"), QStringLiteral("SOURCEMDP")).trimmed().toUpper();
        return source.isEmpty() ? QString(kErreur) : source;
    } catch (const std::exception&) {
        return kErreur;
    }
}

Defi GenererDefi() {
    // sodium_init is idempotent and thread-safe. The random functions do not depend on its result:
    // they open the system's source themselves and abort rather than return guessable bytes.
    [[maybe_unused]] const int initialised = sodium_init();
    const auto n = static_cast<std::int64_t>(randombytes_uniform(static_cast<std::uint32_t>(kNumeros)));
    Defi d;
    d.defi = codeDe(n);
    d.reponse = ReponseDefi(d.defi);
    return d;
}

QString ReponseDefi(const QString& defi) {
    if (!CodeEtabValide(defi)) return {};
    return codeDe((numero(defi, 7) * 7919 + 4242421) % kNumeros);
}

}  // namespace qor
