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

TEST(FlagMap, ProcessWideMapIsTheLastRecorded) {
  setFlagMap({{"Canary", true}, {"Secret", std::string("s")}, {"Token", std::string("")}});
  ASSERT_NE(flagMap(), nullptr);
  EXPECT_EQ(flagMap()->size(), 3u);
  EXPECT_TRUE(canaryFlag());
  setFlagMap({{"Canary", false}});
  EXPECT_FALSE(canaryFlag());
}

}  // namespace
}  // namespace vorla
