/*
 * Turns the JSON text of the integration variables into a map of names to strings, reporting bad
 * input through problem and an empty map.
 */
#include "workstation/variables_json.h"

#include <nlohmann/json.hpp>

#include "util/json_reader.h"

namespace vorla::workstation {

std::map<std::string, std::string> variablesFromJson(const std::string& text, std::string& problem) {
  std::map<std::string, std::string> variables;
  // The depth-limited reader: writing a nested value back as text recurses per level.
  const auto doc = util::readJson(text, "environment variables", problem);
  if (!doc) return variables;
  if (!doc->is_object()) {
    problem = "the environment variables are not a JSON object";
    return variables;
  }
  // {"A":"x","B":5,"C":null} gives x, 5 and null as texts. The replace handler keeps invalid UTF-8
  // inside a nested value from throwing.
  for (const auto& [name, value] : doc->items())
    variables[name] = value.is_string() ? value.get<std::string>()
                                        : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return variables;
}

}  // namespace vorla::workstation
