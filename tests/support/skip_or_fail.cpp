/*
 * Reads the CI variable for both halves of a missing-precondition result, its type and its message
 * prefix, so the two agree.
 */
#include "support/skip_or_fail.h"

#include <cstdlib>
#include <cstring>

namespace vorla::test {

bool underCi() {
  const char* ci = std::getenv("CI");
  // An unset variable or another spelling, such as 1 or TRUE, counts as no CI.
  return ci && std::strcmp(ci, "true") == 0;
}

::testing::TestPartResult::Type missingPreconditionResult() {
  return underCi() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

const char* missingPreconditionNote() {
  return underCi() ? "A missing precondition fails under CI (CI=true): " : "";
}

}  // namespace vorla::test
