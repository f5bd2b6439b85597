/*
 * Reads JSON replies leniently where members are absent and strictly where their type is wrong.
 * parseReply checks the outer value, and the three accessors look members up through memberOf.
 * They report a wrong type by throwing, so they belong inside the read function given to
 * decodeWith.
 */
#include "scm/reply_json.h"

#include "util/json_reader.h"

namespace vorla::scm {
namespace {

// Static because callers return references to it; a temporary would dangle.
const json& nullJson() {
  static const json none;
  return none;
}

const json& memberOf(const json& object, const char* key) {
  // A null parent gives null again, so lookups chain: textAt(objectAt(reply, "a"), "b") is "" when
  // "a" is missing.
  if (!object.is_object()) return nullJson();
  auto it = object.find(key);
  return it == object.end() ? nullJson() : *it;
}

[[noreturn]] void wrongType(const char* key, const json& value, const char* wanted) {
  throw DecodeError(std::string("member \"") + key + "\": " + value.type_name() + " is not " + wanted);
}

}  // namespace

std::string unreadable(const std::string& reply, const std::exception& e) {
  std::string why = e.what();
  // Cuts the library's leading tag through "] ", two characters past the match.
  if (why.rfind("[json.exception.", 0) == 0 && why.find("] ") != std::string::npos) why.erase(0, why.find("] ") + 2);
  return "cannot read the " + reply + ": " + why;
}

util::Result<json> parseReply(const std::string& body, const std::string& what) {
  std::string error;
  std::optional<json> reply = util::parseJson(body, error);
  if (!reply) return util::Result<json>::failure(unreadable(what, std::runtime_error(error)));
  if (reply->is_null() || reply->is_object()) return util::Result<json>::success(std::move(*reply));
  return util::Result<json>::failure("cannot read the " + what + ": " + reply->type_name() + " is not an object");
}

std::string textAt(const json& object, const char* key) {
  const json& value = memberOf(object, key);
  if (value.is_null()) return "";
  if (!value.is_string()) wrongType(key, value, "a string");
  return value.get<std::string>();
}

// The reference points into object or at the shared null, so object must outlive it.
const json& objectAt(const json& object, const char* key) {
  const json& value = memberOf(object, key);
  if (!value.is_null() && !value.is_object()) wrongType(key, value, "an object");
  return value;
}

const json& listAt(const json& object, const char* key) {
  const json& value = memberOf(object, key);
  if (!value.is_null() && !value.is_array()) wrongType(key, value, "a list");
  return value;
}

}  // namespace vorla::scm
