#pragma once
// The sets' dBase files read back by Debian's dbfread, a dBase reader other than ours.
#include "platform/dbf/testing/dbfread.h"

namespace reception_test {

using qor::dbf::testing::FichierLu;
using qor::dbf::testing::LireDbf;

}  // namespace reception_test
