#pragma once
// The GUI application of the tests that print (gui_environment.h), registered once by a test file
// that includes this.
#include "vavuv/receptions/tests/gui_environment.h"

namespace regies_test {

inline const auto* const gui = ::testing::AddGlobalTestEnvironment(new Gui);

}  // namespace regies_test
