// The key-choice file's text: what is read for a tenant and what is written back.
#include <gtest/gtest.h>

#include "scm/key_choice.h"

namespace vorla::scm {
namespace {

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct WriteCase {
  const char* name;
  std::string file;
  std::string tenant;
  std::string key;
  std::optional<std::string> written;  // nullopt: the choice cannot be written
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class KeyChoiceWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(KeyChoiceWrite, SetsTheTenantsChoiceAndKeepsTheOthers) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(withKeyChoice(c.file, c.tenant, c.key), c.written);
  if (c.written) {
    EXPECT_EQ(chosenKeyFile(*c.written, c.tenant), c.key);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, KeyChoiceWrite,
    ::testing::Values(
        WriteCase{"Empty", "", "acme", "id_rsa", R"({"acme":"id_rsa"})"},
        WriteCase{"OtherKept", R"({"zeta":"id_z"})", "acme", "id_rsa", R"({"acme":"id_rsa","zeta":"id_z"})"},
        WriteCase{"NotAnObject", "[1]", "acme", "id_rsa", R"({"acme":"id_rsa"})"},
        // nested too deep to write back: counts as no object instead of overflowing the stack
        WriteCase{"NestedTooDeep", R"({"zeta":)" + nested(200000) + "}", "acme", "k", R"({"acme":"k"})"},
        // JSON text holds UTF-8 only: such a choice is not written rather than throwing
        WriteCase{"TenantNotUtf8", "{}", "ac\xFFme", "id_rsa", std::nullopt},
        WriteCase{"KeyNotUtf8", R"({"zeta":"id_z"})", "acme", "id_\xC3", std::nullopt}));

TEST(KeyChoiceRead, OnlyATextForTheTenantIsAChoice) {
  const struct {
    std::string file;
    std::string chosen;
  } cases[] = {{R"({"acme":"id_work","beta":"id_other"})", "id_work"},
               {R"({"acme":7})", ""},
               {R"({"beta":"id_other"})", ""},
               {"{\"acme\": ", ""},
               {R"({"acme":"id_work","x":)" + nested(200000) + "}", ""}};
  for (const auto& c : cases) EXPECT_EQ(chosenKeyFile(c.file, "acme"), c.chosen) << c.file.substr(0, 40);
}

}  // namespace
}  // namespace vorla::scm
