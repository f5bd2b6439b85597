#include "scm/reply_json.h"

namespace vorla::scm {
namespace {

const json& nullJson() {
  static const json none;
  return none;
}

const json& memberOf(const json& object, const char* key) {
  if (!object.is_object()) return nullJson();
  auto it = object.find(key);
  return it == object.end() ? nullJson() : *it;
}

[[noreturn]] void wrongType(const char* key, const json& value, const char* wanted) {
  throw DecodeError(std::string("cannot read member \"") + key + "\": " + value.type_name() + " is not " +
                    wanted);
}

}  // namespace

net::Result<json> parseReply(const std::string& body) {
  try {
    json reply = json::parse(body);
    if (reply.is_null() || reply.is_object()) return net::Result<json>::success(std::move(reply));
    return net::Result<json>::failure(std::string("cannot read the reply: ") + reply.type_name() +
                                      " is not an object");
  } catch (const json::parse_error& e) {
    return net::Result<json>::failure(e.what());
  }
}

std::string textAt(const json& object, const char* key) {
  const json& value = memberOf(object, key);
  if (value.is_null()) return "";
  if (!value.is_string()) wrongType(key, value, "a string");
  return value.get<std::string>();
}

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
