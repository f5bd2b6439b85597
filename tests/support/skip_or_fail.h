#pragma once
// A test whose precondition is missing (no Secret Service, no namespaces, a
// build without the simulator) skips itself on a developer's machine and says
// why; under CI (CI=true) the same line is a failure, so a run that checked
// nothing never passes.
//
//   if (!server.available()) VORLA_SKIP_OR_FAIL() << server.whyUnavailable();
#include <gtest/gtest.h>

namespace vorla::test {

// Whether the suite runs under CI: the variable CI is "true".
bool underCi();

// A skip, or under CI a fatal failure.
::testing::TestPartResult::Type missingPreconditionResult();

// The text that starts the message: empty for a skip.
const char* missingPreconditionNote();

}  // namespace vorla::test

// Ends the current test (or SetUp) as a skip, or under CI as a failure; the
// reason is streamed after it.
#define VORLA_SKIP_OR_FAIL()                                          \
  return GTEST_MESSAGE_(::vorla::test::missingPreconditionNote(),     \
                        ::vorla::test::missingPreconditionResult())
