#pragma once
// Vavuv, module 3 of the rights model: its description (names, log prefix, settings keys, caption,
// actions and menu rules; no user counter) and the state query its menu rule asks.
#include "framework/program_description.h"

namespace qor::vavuv {

const ProgramDescription& Program();

// Registers the state query of Vavuv's menu rule (idempotent).
void RegisterStateQueries();

// The warning of a start on a previous year's base.
inline const QString kExerciceAnterieur = QStringLiteral("Vous devez lancer ce module en exercice courant ");

}  // namespace qor::vavuv
