#include "framework/program_description.h"

namespace qor {

namespace {

ProgramDescription& current() {
    static ProgramDescription description;
    return description;
}

}  // namespace

const ProgramDescription& currentProgram() { return current(); }

void setCurrentProgram(const ProgramDescription& description) { current() = description; }

}  // namespace qor
