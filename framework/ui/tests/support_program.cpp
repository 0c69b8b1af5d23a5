// The framework's tests run under a program description of their own (program_fixture.h), installed
// once the test program starts.
#include <gtest/gtest.h>

#include "framework/tests/program_fixture.h"

namespace {

class FrameworkProgram : public ::testing::Environment {
  public:
    void SetUp() override { qor::setCurrentProgram(qor::testing::FrameworkTestProgram()); }
};

[[maybe_unused]] ::testing::Environment* const installed = ::testing::AddGlobalTestEnvironment(new FrameworkProgram);

}  // namespace
