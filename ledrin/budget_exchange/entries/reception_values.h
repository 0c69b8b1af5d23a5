#pragma once
// Reading the values of a set's rows as the reception stores them: texts without their trailing
// spaces, a blank value as SQL NULL, numbers and dates null when the file leaves them blank.
#include <QString>
#include <optional>

#include "platform/db/dataset.h"
#include "platform/db/value.h"

namespace qor::ledrin::budget_exchange {

// The field's text as the file holds it ("" when null).
QString TexteBrut(db::Dataset& d, const char* champ);
// The same without trailing spaces.
QString Texte(db::Dataset& d, const char* champ);
db::Value Nul(const QString& texte);  // NULL for an empty text
db::Value TexteOuNul(db::Dataset& d, const char* champ);
std::optional<long long> Entier(db::Dataset& d, const char* champ);
db::Value EntierOuNul(db::Dataset& d, const char* champ);
db::Value Valeur(const std::optional<long long>& n);
db::Value DateOuNul(db::Dataset& d, const char* champ);
db::Value Montant(db::Dataset& d, const char* champ);  // 0 when blank
// A column of a database row as text ("" when null), to compare with a file's value.
QString Colonne(db::Dataset& d, const char* colonne);

}  // namespace qor::ledrin::budget_exchange
