// A missing precondition: a skip on a developer's machine, a failure under CI.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/env_override.h"
#include "support/skip_or_fail.h"

namespace {

// Stands in a function of its own because a GoogleTest skip or fatal failure returns from the
// function that holds it; the test's loop can then go on to look at the result.
void missingPrecondition() { VORLA_SKIP_OR_FAIL() << "no simulator"; }

TEST(SkipOrFail, SkipsUnlessCiIsTrue) {
  struct Case {
    std::optional<std::string> ci;
    ::testing::TestPartResult::Type expected;
  } cases[] = {
      {std::nullopt, ::testing::TestPartResult::kSkip},
      {"false", ::testing::TestPartResult::kSkip},
      {"", ::testing::TestPartResult::kSkip},
      {"true", ::testing::TestPartResult::kFatalFailure},
  };
  for (const auto& c : cases) {
    vorla::test::EnvOverride env;
    // An absent value and an empty string are separate cases, and both must skip.
    env.set("CI", c.ci);
    ::testing::TestPartResultArray results;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      missingPrecondition();
    }
    // The fake reporter's scope has ended, so assertions from here on count for the real test
    // instead of landing in results.
    const std::string ci = c.ci.value_or("unset");
    ASSERT_EQ(results.size(), 1) << ci;
    EXPECT_EQ(results.GetTestPartResult(0).type(), c.expected) << ci;
    EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("no simulator"), std::string::npos) << ci;
  }
}

}  // namespace
