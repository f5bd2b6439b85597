// The clone address in the git host's repository reply: the first clone
// link's "href", whatever the other links and members hold; a reply that
// lists no link gives none, and a link or member of the wrong type is the
// decoder's own failure naming the reply, never a guess.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "scm/host_replies.h"

namespace {

using nlohmann::json;

// The failure may quote the reply, so the library's words count only when the
// reply itself does not hold them.
void checkFailure(const vorla::util::Result<std::string>& result, const std::string& body) {
  if (result.ok()) return;
  const std::string prefix = "cannot read the git host's repository reply: ";
  if (result.error().rfind(prefix, 0) != 0) __builtin_trap();
  const std::string libraryWords = "[json.exception";
  if (result.error().find(libraryWords) != std::string::npos && body.find(libraryWords) == std::string::npos)
    __builtin_trap();
}

json link(FuzzedDataProvider& in) {
  json l = {{"href", in.ConsumeRandomLengthString(120)}, {"name", in.ConsumeBool() ? "ssh" : "https"}};
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const auto raw = vorla::scm::decodeCloneHref(body);
  checkFailure(raw, body);
  if (raw.ok() && !raw.value().empty()) {
    // The address taken is the first link's, as a plain reading finds it.
    const json doc = json::parse(body, nullptr, false);
    if (!doc.is_discarded()) {
      const json& first = doc.at("links").at("clone").at(0).at("href");
      if (!first.is_string() || first.get<std::string>() != raw.value()) __builtin_trap();
    }
  }

  FuzzedDataProvider in(data, size);
  json clone = json::array();
  const int count = in.ConsumeIntegralInRange<int>(0, 4);
  for (int i = 0; i < count; ++i) clone.push_back(link(in));
  json reply = {{"slug", in.ConsumeRandomLengthString(20)}, {"links", {{"clone", clone}, {"html", link(in)}}}};
  std::string text;
  try {
    text = reply.dump();
  } catch (const json::exception&) {
    return 0;  // a text that is not UTF-8 cannot be written as JSON
  }
  const auto decoded = vorla::scm::decodeCloneHref(text);
  if (!decoded.ok()) __builtin_trap();
  if (decoded.value() != (count == 0 ? std::string() : clone[0]["href"].get<std::string>())) __builtin_trap();

  // The same links with the first of another type: a failure, not the second.
  if (count > 1) {
    reply["links"]["clone"][0]["href"] = in.ConsumeIntegral<int64_t>();
    const std::string mistypedText = reply.dump();
    const auto mistyped = vorla::scm::decodeCloneHref(mistypedText);
    if (mistyped.ok()) __builtin_trap();
    checkFailure(mistyped, mistypedText);
  }
  return 0;
}
