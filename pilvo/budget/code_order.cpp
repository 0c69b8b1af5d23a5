/*
 * Folds code characters to unaccented capitals and builds on that both the ordering of codes and
 * the filter on typed characters. The folding maps one character to exactly one, so a folded code
 * keeps its length and positions.
 */
#include "pilvo/budget/code_order.h"

namespace qor::pilvo::budget {

// Beyond a-z it works on the Latin-1 letters: é (0xE9) falls in 0xE8-0xEB and gives E. The signs ×
// (0xD7) and ÷ (0xF7) sit between the letter ranges and pass unchanged.
QChar PlierCaractere(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') return QChar(char16_t(u - u'a' + u'A'));
    if (u < 0xC0) return c;
    if ((u >= 0xC0 && u <= 0xC6) || (u >= 0xE0 && u <= 0xE6)) return QLatin1Char('A');
    if (u == 0xC7 || u == 0xE7) return QLatin1Char('C');
    if ((u >= 0xC8 && u <= 0xCB) || (u >= 0xE8 && u <= 0xEB)) return QLatin1Char('E');
    if ((u >= 0xCC && u <= 0xCF) || (u >= 0xEC && u <= 0xEF)) return QLatin1Char('I');
    if (u == 0xD0) return QLatin1Char('D');
    if (u == 0xD1 || u == 0xF1) return QLatin1Char('N');
    if ((u >= 0xD2 && u <= 0xD6) || u == 0xD8 || (u >= 0xF2 && u <= 0xF6) || u == 0xF8) return QLatin1Char('O');
    if ((u >= 0xD9 && u <= 0xDC) || (u >= 0xF9 && u <= 0xFC)) return QLatin1Char('U');
    if (u == 0xDD || u == 0xFD || u == 0xFF) return QLatin1Char('Y');
    return c;
}

QString PlierCode(const QString& code) {
    QString r = code;
    for (QChar& c : r) c = PlierCaractere(c);
    return r;
}

int ComparerCodes(const QString& a, const QString& b) {
    const int n = static_cast<int>(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        const char16_t x = PlierCaractere(a.at(i)).unicode(), y = PlierCaractere(b.at(i)).unicode();
        if (x != y) return x < y ? -1 : 1;
    }
    // A shorter code comes before those it begins: "A" before "A1".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Reached with equal foldings, such as "é1" and "E1"; 0 is left for identical texts.
    const int brut = QString::compare(a, b, Qt::CaseSensitive);
    return brut < 0 ? -1 : (brut > 0 ? 1 : 0);
}

QChar FiltrerCaractere(QChar c, const QString& texteFutur, bool prefixeConnu, const RegleSaisieCode& regle) {
    if (prefixeConnu) return c;
    QChar r = c.toUpper();
    if (texteFutur.size() > regle.maxLen) return QChar();
    if (regle.freeNum) {
        // Tests the start of the whole text, not the typed character: in "1A" the A passes.
        const QChar premier = texteFutur.isEmpty() ? QChar() : texteFutur.at(0);
        if (premier != QLatin1Char('0') && premier != QLatin1Char('1') && premier != QLatin1Char('2')) return QChar();
    }
    if (regle.restreinte) {
        // Folding comes before the test, so a typed é enters as E instead of being dropped.
        r = PlierCaractere(r);
        const char16_t u = r.unicode();
        const bool garde = u == u' ' || u == u'-' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z');
        if (!garde) return QChar();
    }
    return r;
}

}  // namespace qor::pilvo::budget
