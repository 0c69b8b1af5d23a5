#pragma once
// The one check of an amount a user typed against the year's decimals. Every amount column of the base
// keeps four decimals, so a third decimal typed in a two-decimal year would be stored as it is and the
// books would no longer add up to the cent. Each data module's save of a typed amount calls it inside
// its transaction, whatever the window let through (a pasted text, a field set by the program).
#include <QString>

#include "framework/exceptions.h"
#include "platform/text/currency.h"

namespace qor {

struct SessionContext;

// An amount with more decimals than the year keeps; its text names the amount and its value.
class EMontantDecimales : public EQorError {
public:
    using EQorError::EQorError;
};

// The amount as typed: every decimal it carries, no grouping, none of the zeros that follow ("99.995",
// "12", "0.5").
QString TexteMontantExact(Currency montant);

// Whether `montant` has a non-zero digit beyond `decimales` (0..4; more counts as 4).
bool DepasseDecimales(Currency montant, int decimales);

// Raises EMontantDecimales, "<nom> : « 99.995 » a plus de décimales que l'exercice n'en admet (2).",
// when `montant` has more decimals than `decimales`; `nom` is the amount as the window calls it
// ("Montant de l'avance").
void ControlerDecimales(Currency montant, int decimales, const QString& nom);
// The same with the year's decimals of the session.
void ControlerDecimales(Currency montant, const SessionContext& session, const QString& nom);

}  // namespace qor
