#include "scm/key_choice.h"

#include <nlohmann/json.hpp>

#include "util/json_reader.h"

namespace vorla::scm {
namespace {

// Nesting beyond the reader's depth counts as no object too: writing such a
// value back would recurse once per level.
nlohmann::json choicesOf(std::string_view fileText) {
  std::string error;
  std::optional<nlohmann::json> keys = util::parseJson(fileText, error);
  if (!keys || !keys->is_object()) return nlohmann::json::object();
  return std::move(*keys);
}

}  // namespace

std::string chosenKeyFile(std::string_view fileText, const std::string& tenant) {
  const nlohmann::json keys = choicesOf(fileText);
  const auto known = keys.find(tenant);
  if (known == keys.end() || !known->is_string()) return "";
  return known->get<std::string>();
}

std::optional<std::string> withKeyChoice(std::string_view fileText, const std::string& tenant,
                                         const std::string& keyFile) {
  nlohmann::json keys = choicesOf(fileText);
  keys[tenant] = keyFile;
  try {
    return keys.dump();
  } catch (const nlohmann::json::exception&) {  // a text that is not UTF-8
    return std::nullopt;
  }
}

}  // namespace vorla::scm
