#pragma once
// Reading the JSON replies of the issue tracker and the git host. A member
// that is missing or null reads as empty; a member of another type, a body
// that is not a JSON object, or one the JSON library cannot hold (a number too
// large for a double) is a decoding failure whose message names the reply.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "util/result.h"

namespace vorla::scm {

using nlohmann::json;

struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The body as a JSON object (null stands for an empty object), or the
// decoder's message: "cannot read the <reply>: <why>".
util::Result<json> parseReply(const std::string& body, const std::string& reply);

// The message for a failure of the JSON library, without its own tag.
std::string unreadable(const std::string& reply, const std::exception& e);

// Members of a decoded object; each throws DecodeError on a wrong type.
std::string textAt(const json& object, const char* key);
const json& objectAt(const json& object, const char* key);  // null when missing
const json& listAt(const json& object, const char* key);    // null when missing

// Runs read(reply) and turns a DecodeError or any error of the JSON library
// into the failure. `what` names the reply ("issue tracker's reply").
template <class T, class Read>
util::Result<T> decodeWith(const std::string& body, const std::string& what, Read read) {
  auto reply = parseReply(body, what);
  if (!reply.ok()) return util::Result<T>::failure(reply.error());
  try {
    return util::Result<T>::success(read(reply.value()));
  } catch (const DecodeError& e) {
    return util::Result<T>::failure("cannot read the " + what + ": " + e.what());
  } catch (const json::exception& e) {
    return util::Result<T>::failure(unreadable(what, e));
  }
}

}  // namespace vorla::scm
