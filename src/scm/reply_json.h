#pragma once
// Reading the JSON replies of the issue tracker and the git host. A member
// that is missing or null reads as empty; a member of another type, or a body
// that is not a JSON object, is a decoding failure with the decoder's message.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "net/result.h"

namespace vorla::scm {

using nlohmann::json;

struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The body as a JSON object (null stands for an empty object), or the decoder's message.
net::Result<json> parseReply(const std::string& body);

// Members of a decoded object; each throws DecodeError on a wrong type.
std::string textAt(const json& object, const char* key);
const json& objectAt(const json& object, const char* key);  // null when missing
const json& listAt(const json& object, const char* key);    // null when missing

// Runs read(reply) and turns a DecodeError into the failure.
template <class T, class Read>
net::Result<T> decodeWith(const std::string& body, Read read) {
  auto reply = parseReply(body);
  if (!reply.ok()) return net::Result<T>::failure(reply.error());
  try {
    return net::Result<T>::success(read(reply.value()));
  } catch (const DecodeError& e) {
    return net::Result<T>::failure(e.what());
  }
}

}  // namespace vorla::scm
