/*
 * Checks how the boolean stored under "Canary" is read, from a map passed by pointer or from the
 * one the process last recorded. canaryFlag turns everything but a stored true into false, a null
 * map included, while canaryEntry keeps a stored false apart from an entry that is missing or
 * holds text.
 */
#include <gtest/gtest.h>

#include "session/flag_map.h"

namespace vorla {
namespace {

TEST(FlagMap, CanaryCountsOnlyABooleanTrue) {
  struct Case {
    const char* what;
    FlagMap flags;
    bool canary;
  } cases[] = {
      {"true", {{"Canary", true}}, true},
      {"false", {{"Canary", false}}, false},
      {"text true", {{"Canary", std::string("true")}}, false},
      {"missing", {{"Secret", std::string("s")}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(canaryFlag(&c.flags), c.canary) << c.what;
  EXPECT_FALSE(canaryFlag(nullptr));
}

TEST(FlagMap, CanaryEntryIsTheBooleanItHolds) {
  struct Case {
    const char* what;
    FlagMap flags;
    std::optional<bool> entry;
  } cases[] = {
      {"true", {{"Canary", true}}, true},
      {"false", {{"Canary", false}}, false},
      {"text false", {{"Canary", std::string("false")}}, std::nullopt},
      {"missing", {{"Secret", std::string("s")}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(canaryEntry(&c.flags), c.entry) << c.what;
  EXPECT_EQ(canaryEntry(nullptr), std::nullopt);
}

TEST(FlagMap, ProcessWideMapIsTheLastRecorded) {
  setFlagMap({{"Canary", true}, {"Secret", std::string("s")}, {"Token", std::string("")}});
  ASSERT_NE(flagMap(), nullptr);
  EXPECT_EQ(flagMap()->size(), 3u);
  EXPECT_TRUE(canaryFlag());
  // Recording replaces the process-wide map, and this last one stays in place after the test ends.
  setFlagMap({{"Canary", false}});
  EXPECT_FALSE(canaryFlag());
}

}  // namespace
}  // namespace vorla
