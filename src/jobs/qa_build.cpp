/*
 * Reads the containers out of a QA tag text and lays them out as an aligned text table. Parsing is
 * all or nothing: the first container that does not fit discards the ones already read. The table
 * is built in two passes, since the column widths are known only after all rows have been seen.
 */
#include "jobs/qa_build.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "util/sanitize.h"
#include "util/json_reader.h"

namespace vorla::jobs {
namespace {

// The characters of a UTF-8 text: every byte but the continuation bytes.
size_t characters(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Continuation bytes have the form 10xxxxxx. For "è", bytes C3 A8, C3 & C0 is C0 and counts,
    // A8 & C0 is 80 and does not, giving 1.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string text(const nlohmann::json& obj, const char* key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

std::optional<std::vector<DeployDetail>> parseDeployDetails(const std::string& tagJson,
                                                            std::string& problem) {
  std::optional<nlohmann::json> parsed = util::readJson(tagJson, "QA tag", problem);
  if (!parsed) return std::nullopt;
  const nlohmann::json& doc = *parsed;
  if (!doc.is_array()) {
    problem = "the QA tag is not a list of containers";
    return std::nullopt;
  }
  std::vector<DeployDetail> containers;
  for (const auto& item : doc) {
    if (!item.is_object()) {
      problem = "a container of the QA tag is not an object";
      return std::nullopt;
    }
    // Checks all members, including ones that are not read below. Null passes here and becomes ""
    // through text().
    for (const auto& [key, value] : item.items()) {
      if (!value.is_string() && !value.is_null()) {
        problem = "the QA tag member \"" + key + "\" is not a text";
        return std::nullopt;
      }
    }
    // Positional: the order must follow the members of DeployDetail.
    containers.push_back({text(item, "docker"), text(item, "versione"), text(item, "merged"),
                          text(item, "tag"), text(item, "masterDev"), text(item, "releaseNote"),
                          text(item, "sprintBranch"), text(item, "sha"), text(item, "gitRepo"),
                          text(item, "istanza"), text(item, "versioneMs")});
  }
  return containers;
}

std::string buildDetailsTable(const std::vector<DeployDetail>& containers) {
  std::vector<std::array<std::string, 3>> rows;
  // Cells are cleaned before they are measured, so the widths match the text that is printed.
  for (const auto& c : containers) rows.push_back({util::shownLine(c.Docker), util::shownLine(c.Versione), util::shownLine(c.Tag)});
  std::array<size_t, 3> widths{};
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], characters(row[i]));
  std::string table;
  for (const auto& row : rows) {
    // The widest cell gets one blank and shorter ones more: width 5 and "api" give 5 + 1 - 3 = 3.
    // The subtraction cannot wrap, as a width is never below its cell's count.
    for (size_t i = 0; i < row.size(); ++i)
      table += row[i] + std::string(widths[i] + 1 - characters(row[i]), ' ');
    table += "\n";
  }
  return table;
}

}  // namespace vorla::jobs
