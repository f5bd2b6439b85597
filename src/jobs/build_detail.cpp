/*
 * Turns a JSON list of containers into display text in two passes: the first checks the items and
 * collects the objects, the second prints them. Reading goes on after a problem, and the first one
 * found is the one reported.
 */
#include "jobs/build_detail.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "util/json_reader.h"

namespace vorla::jobs {
namespace {

// The text member key of obj, "" when missing or not a text.
std::string textMember(const nlohmann::json& obj, const char* key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

std::string buildDetailText(const std::string& buildDetailJson, std::string& problem) {
  if (buildDetailJson.empty()) return "";
  nlohmann::json doc = util::readJson(buildDetailJson, "build detail", problem).value_or(nlohmann::json());
  // A failed read leaves a null document, so no container is printed.
  if (problem.empty() && !doc.is_array()) problem = "the build detail is not a list of containers";
  std::vector<const nlohmann::json*> containers;
  if (doc.is_array()) {
    for (const auto& item : doc) {
      if (!item.is_object()) {
        if (problem.empty()) problem = "a container of the build detail is not an object";
        continue;
      }
      for (const auto& [key, value] : item.items())
        if (!value.is_string() && !value.is_null() && problem.empty())
          problem = "the build detail member \"" + key + "\" is not a text";
      // These pointers lead into doc, which must stay unchanged until the text is built.
      containers.push_back(&item);
    }
  }
  std::string detail;
  for (const nlohmann::json* container : containers) {
    const nlohmann::json& c = *container;
    // A missing or non-text member still gets its line, with nothing after the label.
    detail += "\nDocker: " + textMember(c, "docker") + "\nMasterDev: " + textMember(c, "masterDev") +
              "\nReleaseNote: " + textMember(c, "releaseNote") + "\n";
  }
  return detail;
}

}  // namespace vorla::jobs
