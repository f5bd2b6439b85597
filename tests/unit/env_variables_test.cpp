// The integration environment's variables as the manifest receives them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/console_capture.h"
#include "workstation/env_variables.h"

namespace vorla::workstation {
namespace {

pb::getEnvironListReply replyWith(const std::string& code, const std::string& variables) {
  pb::getEnvironListReply reply;
  auto* other = reply.add_environlists();
  other->set_codiceenv("dev");
  other->set_envvariables(R"({"FROM_DEV":"no"})");
  auto* env = reply.add_environlists();
  env->set_codiceenv(code);
  env->set_envvariables(variables);
  return reply;
}

struct VariablesCase {
  const char* name;
  std::string code;
  std::string variables;
  std::map<std::string, std::string> expected;
  bool printsWhy;
};

void PrintTo(const VariablesCase& c, std::ostream* os) { *os << c.name; }

class EnvVariables : public testing::TestWithParam<VariablesCase> {};

TEST_P(EnvVariables, TakesTheIntegrationEnvironmentsObject) {
  const auto& c = GetParam();
  std::map<std::string, std::string> got;
  const auto run = test::capture([&] { got = envVariablesOf(replyWith(c.code, c.variables)); });
  EXPECT_FALSE(run.exitStatus);
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(!run.out.empty(), c.printsWhy) << run.out;
  EXPECT_EQ(run.out.find("json.exception"), std::string::npos) << "the library's own text is never shown";
}

const std::string kDeep = std::string(600, '[') + std::string(600, ']');

INSTANTIATE_TEST_SUITE_P(
    Replies, EnvVariables,
    testing::Values(
        VariablesCase{"TextsAndOtherValues", "INT", R"({"A":"x","N":3,"L":[1,"b"]})",
                      {{"A", "x"}, {"L", R"([1,"b"])"}, {"N", "3"}}, false},
        VariablesCase{"NoIntegrationEnvironment", "prod", R"({"A":"x"})", {}, false},
        VariablesCase{"NotJson", "int", "X=1", {}, true},
        // A number beyond a double's range is kept as its digits; the rest is read.
        VariablesCase{"ANumberBeyondADouble", "int", R"({"A":"x","BIG":-1e999})", {{"A", "x"}, {"BIG", "-1e999"}}, false},
        VariablesCase{"NotAnObject", "int", "[1]", {}, true},
        // A value nested this deep is refused when read, never walked.
        VariablesCase{"NestedTooDeep", "int", R"({"A":)" + kDeep + "}", {}, true}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vorla::workstation
