#include "ledrin/shell/ledrin_program.h"

namespace qor::ledrin {

const ProgramDescription& Program() { return ledrinDescription(); }

}  // namespace qor::ledrin
