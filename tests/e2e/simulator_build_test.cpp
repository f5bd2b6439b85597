// Most end-to-end tests need the platform simulator and are left out of a
// build without it (a source tree without sim/): this test says so, and under
// CI it fails, so such a build never passes as if it had run them.
#include <gtest/gtest.h>

#include "support/skip_or_fail.h"

namespace {

#ifndef VORLA_SIM_BINARY
TEST(EndToEnd, RunsBesideThePlatformSimulator) {
  VORLA_SKIP_OR_FAIL() << "built without the platform simulator (no sim/ folder): the end-to-end "
                          "tests of the login, promote, review, devops and workstation commands are left out";
}
#endif

}  // namespace
