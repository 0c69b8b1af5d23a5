/*
 * Creates the test program's QApplication on the first call and leaves an existing one alone.
 */
#include "framework/ui/tests/support_application.h"

namespace qor::testing {

void EnsureApplication() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "qor-widget-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

}  // namespace qor::testing
