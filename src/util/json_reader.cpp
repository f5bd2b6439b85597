#include "util/json_reader.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace vorla::util {
namespace {

bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// Whether a number token lies beyond a double's range (1e999, -1e400, or an
// integer of 400 digits). A long double reaches further; a token beyond even
// that range overflows unless its exponent is negative.
bool beyondDouble(std::string_view token) {
  long double value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error == std::errc::result_out_of_range)
    return token.find("e-") == std::string_view::npos && token.find("E-") == std::string_view::npos;
  return error == std::errc() && std::fabs(value) > static_cast<long double>(DBL_MAX);
}

// The text with every number beyond a double's range written as a JSON text
// of its digits, so that the rest of the document can still be read: a member
// nobody needs changes nothing, and one that is needed is not a number.
std::string numbersBeyondDoubleAsText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  bool inString = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) out += text[++i];
      else if (c == '"') inString = false;
      ++i;
    } else if (c == '"') {
      inString = true;
      out += c;
      ++i;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i;
      while (end < text.size() && isNumberChar(text[end])) ++end;
      const std::string_view token = text.substr(i, end - i);
      if (beyondDouble(token)) out += "\"" + std::string(token) + "\"";
      else out += token;
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace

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
  } catch (const nlohmann::json::out_of_range&) {  // a number beyond a double's range
  } catch (const std::exception& e) {             // parse errors, allocation
    error = e.what();
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(numbersBeyondDoubleAsText(text));
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

std::optional<nlohmann::json> readJson(std::string_view text, const std::string& what, std::string& error) {
  std::string problem;
  std::optional<nlohmann::json> doc = parseJson(text, problem);
  if (!doc) {
    const bool tooDeep = jsonNestingDepth(text) > kMaxJsonDepth;
    error = "the " + what + " could not be read: " +
            (tooDeep ? "it nests deeper than " + std::to_string(kMaxJsonDepth) + " levels" : std::string("it is not JSON"));
  }
  return doc;
}

}  // namespace vorla::util
