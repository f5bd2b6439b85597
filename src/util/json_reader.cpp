#include "util/json_reader.h"

namespace vorla::util {

size_t jsonNestingDepth(std::string_view text) {
  size_t depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        deepest = std::max(deepest, ++depth);
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error) {
  if (jsonNestingDepth(text) > kMaxJsonDepth) {
    error = "the JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const std::exception& e) {  // parse errors, number overflow, allocation
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace vorla::util
