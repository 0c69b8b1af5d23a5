/*
 * Answers questions about an entry's code from one fixed table, and derives from raw texts the
 * numbers and codes that go with it. TrouverCode scans the table and UtilisationService builds on
 * it, while the two number rules test the code against short lists of their own and share one
 * parser. The table is the only state, so the functions can be called in any order.
 */
#include "ledrin/budget_exchange/entries/entry_codes.h"

#include <array>

namespace qor::ledrin::budget_exchange {

namespace {

// Built at the first call and kept for the life of the program, which is what lets TrouverCode
// hand out pointers into it.
const std::array<CodeEcriture, 14>& codes() {
    static const std::array<CodeEcriture, 14> table{{
        {QStringLiteral("MD"), QStringLiteral("Mandatement"), QStringLiteral("Mandats"), false},
        {QStringLiteral("AO"), QStringLiteral("Dépense avant ordonnancement"), QStringLiteral("Mandats"), false},
        {QStringLiteral("RG"), QStringLiteral("Dépense régisseur"), QStringLiteral("Mandats"), false},
        {QStringLiteral("MX"), QStringLiteral("Mandat d'extourne"), QStringLiteral("Mandats d'extourne"), false},
        {QStringLiteral("RV"), QStringLiteral("Ordre de reversement"), QStringLiteral("Reversements"), false},
        {QStringLiteral("MR"), QStringLiteral("Mandat réimputé"), QStringLiteral("Réimputations"), false},
        {QStringLiteral("RC"), QStringLiteral("Ordre de recette"), QStringLiteral("Recettes"), true},
        {QStringLiteral("RM"), QStringLiteral("Ordre de recette mémoire"), QStringLiteral("Recettes"), true},
        {QStringLiteral("RE"), QStringLiteral("Ordre de recette externe"), QStringLiteral("Recettes"), true},
        {QStringLiteral("RX"), QStringLiteral("Recette d'extourne"), QStringLiteral("Recettes d'extourne"), true},
        {QStringLiteral("AR"), QStringLiteral("Annulation de recette"), QStringLiteral("Annulation de recettes"), true},
        {QStringLiteral("AM"), QStringLiteral("Annulation de recette mémoire"), QStringLiteral("Annulation de recettes"),
         true},
        {QStringLiteral("AE"), QStringLiteral("Annulation de recette externe"), QStringLiteral("Annulation de recettes"),
         true},
        {QStringLiteral("RR"), QStringLiteral("Recette réimputée"), QStringLiteral("Réimputations"), true},
    }};
    return table;
}

// Drops the plain spaces wherever they stand, so "1 234" gives 1234. A blank text, a text that is
// not a number and a number too large for long long all give an empty result.
std::optional<long long> entier(const QString& texte) {
    QString chiffres = texte;
    chiffres.remove(QLatin1Char(' '));
    if (chiffres.isEmpty()) return std::nullopt;
    bool ok = false;
    const long long n = chiffres.toLongLong(&ok);
    return ok ? std::optional<long long>(n) : std::nullopt;
}

bool parmi(const QString& code, std::initializer_list<const char*> liste) {
    for (const char* c : liste)
        if (code == QLatin1String(c)) return true;
    return false;
}

}  // namespace

const CodeEcriture* TrouverCode(const QString& code) {
    for (const CodeEcriture& c : codes())
        if (c.code == code) return &c;
    return nullptr;
}

QString UtilisationService(const QString& code) {
    const CodeEcriture* c = TrouverCode(code);
    // A code outside the table gives a null row, which the test sends to "D" before recette is
    // read.
    return c && c->recette ? QStringLiteral("R") : QStringLiteral("D");
}

std::optional<long long> NumeroDocument(const QString& code, const QString& refecrit, const QString& nord,
                                        std::optional<long long> fanum) {
    // mid counts from 0, hence 20 for character 21; a reference too short to reach it yields an
    // empty text and so no number.
    if (parmi(code, {"RV", "AR", "AM", "AE"})) return entier(refecrit.mid(20, 4));
    if (parmi(code, {"RC", "RM", "RE"})) return entier(nord);
    return fanum;
}

std::optional<long long> NumeroOrigine(const QString& code, const QString& nord, std::optional<long long> fantnum) {
    // Only an absent origin number sends the rule to the order number: an origin of 0 counts as
    // given.
    if (parmi(code, {"AR", "AM", "AE"}) && !fantnum) return entier(nord);
    return fantnum;
}

QString LettresEtChiffres(const QString& texte) {
    QString garde;
    for (const QChar c : texte)
        if (c.isLetterOrNumber()) garde += c;
    return garde;
}

QString CodePorteurMemoire(const QString& nature, bool montantPositif) {
    // A zero amount is not positive, so a rectifying invoice of 0 becomes AM.
    if (nature == QLatin1String("R") && !montantPositif) return QStringLiteral("AM");
    return QStringLiteral("RM");
}

QString CodePorteurRecetteExterne(long long avoir) {
    return avoir == 0 ? QStringLiteral("RE") : QStringLiteral("AE");
}

}  // namespace qor::ledrin::budget_exchange
