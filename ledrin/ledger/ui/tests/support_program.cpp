// The tests of Ledrin's folders run as Ledrin: its description is the running program's, installed
// once the test program starts (not while static objects are being built).
#include <gtest/gtest.h>

#include "framework/program_description.h"
#include "ledrin/shell/ledrin_program.h"

namespace {

class LedrinProgram : public ::testing::Environment {
  public:
    void SetUp() override { qor::setCurrentProgram(qor::ledrin::Program()); }
};

[[maybe_unused]] ::testing::Environment* const installed = ::testing::AddGlobalTestEnvironment(new LedrinProgram);

}  // namespace
