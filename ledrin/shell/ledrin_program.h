#pragma once
// Ledrin, module 2 of the rights model: its description (names, log prefixes, settings keys, user
// counter, main-window actions and menu rules) and the state queries its menu rules ask.
#include "framework/program_description.h"

namespace qor::ledrin {

const ProgramDescription& Program();

// Registers the state queries of Ledrin's menu rules (idempotent).
void RegisterStateQueries();

}  // namespace qor::ledrin
