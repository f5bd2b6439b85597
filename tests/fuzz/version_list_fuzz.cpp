// The promote's version list reply: every object of the array is one row in
// the order given, each member read where it is a text and empty otherwise,
// whatever else the objects hold; anything but an array of objects gives no
// row, never one made up.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "jobs/promote_version.h"
#include "util/json_reader.h"

namespace {

using nlohmann::json;
using vorla::jobs::VersionsStruct;

const char* const kMembers[] = {"version", "attivo", "tipo", "team", "tag", "branch",
                                "releaseNote", "buildDetail", "merged", "customSetting", "enviro"};

std::vector<std::string> fieldsOf(const VersionsStruct& r) {
  return {r.Version, r.Attivo, r.Tipo, r.Team, r.Tag, r.Branch, r.ReleaseNote, r.BuildDetail, r.Merged,
          r.CustomSetting, r.Enviro};
}

std::string textOf(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// The rows as a plain reading of the JSON gives them.
void compare(const json& doc, const std::vector<VersionsStruct>& rows) {
  std::vector<const json*> objects;
  if (doc.is_array())
    for (const auto& item : doc)
      if (item.is_object()) objects.push_back(&item);
  if (objects.size() != rows.size()) __builtin_trap();
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto fields = fieldsOf(rows[i]);
    for (size_t m = 0; m < fields.size(); ++m)
      if (fields[m] != textOf(*objects[i], kMembers[m])) __builtin_trap();
  }
}

json valueOf(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: return in.ConsumeRandomLengthString(40);
    case 1: return in.ConsumeIntegral<int64_t>();
    case 2: return nullptr;
    case 3: return json::array({in.ConsumeRandomLengthString(8)});
    case 4: return {{"version", in.ConsumeRandomLengthString(8)}};
    default: return in.ConsumeBool();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const auto rows = vorla::jobs::parseVersions(body);
  // Where the plain reading takes the body, the rows are its objects; a body
  // nested deeper than the reader takes gives none.
  const json doc = json::parse(body, nullptr, false);
  if (vorla::util::jsonNestingDepth(body) > vorla::util::kMaxJsonDepth) {
    if (!rows.empty()) __builtin_trap();
  } else if (!doc.is_discarded()) {
    compare(doc, rows);
  }

  // A reply made of rows of any members, of any types.
  FuzzedDataProvider in(data, size);
  json made = json::array();
  const int count = in.ConsumeIntegralInRange<int>(0, 6);
  for (int i = 0; i < count; ++i) {
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
      made.push_back(valueOf(in));  // not an object: no row
      continue;
    }
    json row = json::object();
    for (const char* member : kMembers)
      if (in.ConsumeBool()) row[member] = valueOf(in);
    if (in.ConsumeBool()) row[in.ConsumeRandomLengthString(12)] = valueOf(in);
    made.push_back(row);
  }
  std::string text;
  try {
    text = made.dump();
  } catch (const json::exception&) {
    return 0;  // a text that is not UTF-8 cannot be written as JSON
  }
  compare(made, vorla::jobs::parseVersions(text));
  return 0;
}
