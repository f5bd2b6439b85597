// The rows of the version list reply, apart from the question, so that they
// can be read without the rest of the command.
#include <nlohmann/json.hpp>

#include "jobs/promote_version.h"
#include "util/json_reader.h"

namespace vorla::jobs {
namespace {

// The text member key of obj, "" when missing or not a text.
std::string textMember(const nlohmann::json& obj, const char* key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : "";
}

// The objects of a JSON array text (moved out, never copied); none when it is no JSON.
std::vector<nlohmann::json> arrayObjects(const std::string& text) {
  std::string error;
  std::optional<nlohmann::json> doc = util::parseJson(text, error);
  std::vector<nlohmann::json> objects;
  if (doc && doc->is_array())
    for (auto& item : *doc)
      if (item.is_object()) objects.push_back(std::move(item));
  return objects;
}

}  // namespace

std::vector<VersionsStruct> parseVersions(const std::string& body) {
  // A reply that is no JSON leaves the list empty.
  std::vector<VersionsStruct> rows;
  for (const auto& o : arrayObjects(body))
    rows.push_back({textMember(o, "version"), textMember(o, "attivo"), textMember(o, "tipo"),
                    textMember(o, "team"), textMember(o, "tag"), textMember(o, "branch"),
                    textMember(o, "releaseNote"), textMember(o, "buildDetail"),
                    textMember(o, "merged"), textMember(o, "customSetting"),
                    textMember(o, "enviro")});
  return rows;
}

}  // namespace vorla::jobs
