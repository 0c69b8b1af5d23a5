/*
 * Turns dataset fields into trimmed texts, optional numbers and database values, with TexteBrut
 * and Entier as the base readers that the text and integer variants build on.
 */
#include "ledrin/budget_exchange/entries/reception_values.h"

namespace qor::ledrin::budget_exchange {

namespace {
// Leading spaces are kept: only the end is cut, down to an empty text when all is blank.
QString sansEspacesFinaux(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}
}  // namespace

QString TexteBrut(db::Dataset& d, const char* champ) {
    const db::Field& f = d.FieldByName(QLatin1String(champ));
    return f.IsNull() ? QString() : f.AsString();
}

QString Texte(db::Dataset& d, const char* champ) {
    return sansEspacesFinaux(TexteBrut(d, champ));
}

db::Value Nul(const QString& texte) {
    // isEmpty holds for a null QString as well as an empty one, so a field of blanks read through
    // Texte also ends as NULL.
    return texte.isEmpty() ? db::Value() : db::Value(texte);
}

db::Value TexteOuNul(db::Dataset& d, const char* champ) {
    return Nul(Texte(d, champ));
}

std::optional<long long> Entier(db::Dataset& d, const char* champ) {
    const db::Field& f = d.FieldByName(QLatin1String(champ));
    if (f.IsNull()) return std::nullopt;
    return static_cast<long long>(f.AsLargeInt());
}

db::Value EntierOuNul(db::Dataset& d, const char* champ) {
    return Valeur(Entier(d, champ));
}

db::Value Valeur(const std::optional<long long>& n) {
    return n ? db::Value(*n) : db::Value();
}

db::Value DateOuNul(db::Dataset& d, const char* champ) {
    const db::Field& f = d.FieldByName(QLatin1String(champ));
    return f.IsNull() ? db::Value() : db::Value(f.AsDate());
}

db::Value Montant(db::Dataset& d, const char* champ) {
    const db::Field& f = d.FieldByName(QLatin1String(champ));
    return f.IsNull() ? db::Value(Currency()) : db::Value(f.AsCurrency());
}

QString Colonne(db::Dataset& d, const char* colonne) {
    // Trailing spaces stay, unlike in Texte.
    return TexteBrut(d, colonne);
}

}  // namespace qor::ledrin::budget_exchange
