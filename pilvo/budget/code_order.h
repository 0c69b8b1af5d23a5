#pragma once
// The one order and the one folding of budget codes: the picker, the grids and the grouping of a
// document's lines sort codes in the program with `ComparerCodes`, never by the server's collation,
// so that the entries below a key stay contiguous whatever the base's collation is.
#include <QChar>
#include <QString>

namespace qor::pilvo::budget {

// Upper case without accent, as a typed code character is entered: a-z -> A-Z; À Á Â Ã Ä Å Æ and their
// lower-case forms -> A; Ç ç -> C; È-Ë è-ë -> E; Ì-Ï ì-ï -> I; Ð -> D; Ñ ñ -> N; Ò-Ö, Ø and lower case
// -> O; Ù-Ü ù-ü -> U; Ý ý ÿ -> Y; any other character unchanged.
QChar PlierCaractere(QChar c);
QString PlierCode(const QString& code);

// Folded texts compared code unit by code unit; equal folded texts fall back on the raw texts so
// that the order is total. < 0, 0, > 0.
int ComparerCodes(const QString& a, const QString& b);
inline bool AvantCode(const QString& a, const QString& b) { return ComparerCodes(a, b) < 0; }

// A character typed into a code, after the picker's rules: the character to insert, or a null QChar
// when it is dropped. `texteFutur` is the text the box would hold with it; `prefixeConnu` tells
// whether an item begins with that text (then the key passes unchanged).
struct RegleSaisieCode {
    int maxLen = 0;        // longest new code that may be typed; 0: only prefixes of items
    bool freeNum = false;  // a new code must begin with "0", "1" or "2"
    bool restreinte = false;  // the row belongs to a picker that folds and restricts characters
};
QChar FiltrerCaractere(QChar c, const QString& texteFutur, bool prefixeConnu, const RegleSaisieCode& regle);

}  // namespace qor::pilvo::budget
