#pragma once
#include "framework/program_description.h"

namespace qor::ledrin {

// Ledrin, module 2 of the rights model.
const ProgramDescription& Program();

}  // namespace qor::ledrin
