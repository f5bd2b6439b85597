// The chat service's reply to a message: "ok" and the result's text are read
// where they have their types, a member of another type is named in the one
// problem the reply gives (never the JSON library's own words), and a reply
// without a problem carries exactly what it holds.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "jobs/replies.h"

namespace {

using nlohmann::json;

void checkProblem(const std::optional<std::string>& error) {
  if (!error) return;
  if (error->find("sendMessage reply") == std::string::npos) __builtin_trap();
  if (error->find("[json.exception") != std::string::npos) __builtin_trap();
}

json anyValue(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: return in.ConsumeRandomLengthString(32);
    case 1: return in.ConsumeIntegral<int64_t>();
    case 2: return nullptr;
    case 3: return in.ConsumeBool();
    case 4: {  // JSON has no NaN or infinity: they would be written as null
      const double d = in.ConsumeFloatingPoint<double>();
      return std::isfinite(d) ? d : 1.5;
    }
    default: return json::array();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const auto raw = vorla::jobs::parseTelegramReply(body);
  checkProblem(raw.error);
  if (!raw.error) {
    // Read without a problem: what the reply says, or nothing when it says nothing.
    const json doc = json::parse(body, nullptr, false);
    if (!doc.is_discarded() && doc.is_object()) {
      if (doc.contains("ok") && doc["ok"].is_boolean() && doc["ok"].get<bool>() != raw.value.Ok) __builtin_trap();
      if (doc.contains("result") && doc["result"].is_object() && doc["result"].contains("text") &&
          doc["result"]["text"].is_string() && doc["result"]["text"].get<std::string>() != raw.value.Result.Text)
        __builtin_trap();
    }
  }

  // A reply with members of any type.
  FuzzedDataProvider in(data, size);
  json reply = json::object();
  json result = json::object();
  bool wellTyped = true, textWellTyped = true;
  std::optional<bool> ok;
  std::string text;
  if (in.ConsumeBool()) {
    if (in.ConsumeBool()) {
      ok = in.ConsumeBool();
      reply["ok"] = *ok;
    } else {
      reply["ok"] = anyValue(in);
      wellTyped = wellTyped && (reply["ok"].is_boolean() || reply["ok"].is_null());
      if (reply["ok"].is_boolean()) ok = reply["ok"].get<bool>();
    }
  }
  if (in.ConsumeBool()) {
    if (in.ConsumeBool()) {
      text = in.ConsumeRandomLengthString(200);
      result["text"] = text;
    } else {
      result["text"] = anyValue(in);
      textWellTyped = result["text"].is_string() || result["text"].is_null();
      if (result["text"].is_string()) text = result["text"].get<std::string>();
    }
  }
  if (in.ConsumeBool()) result["message_id"] = in.ConsumeIntegral<int64_t>();
  if (in.ConsumeBool()) result["chat"] = {{"id", in.ConsumeIntegral<int64_t>()}, {"type", "group"}};
  reply[in.ConsumeBool() ? "result" : "description"] = result;
  if (reply.contains("result")) wellTyped = wellTyped && textWellTyped;
  else text.clear();  // the result under another name is not read
  std::string sent;
  try {
    sent = reply.dump();
  } catch (const json::exception&) {
    return 0;  // a text that is not UTF-8 cannot be written as JSON
  }
  const auto read = vorla::jobs::parseTelegramReply(sent);
  checkProblem(read.error);
  if (wellTyped == read.error.has_value()) __builtin_trap();
  if (read.value.Ok != ok.value_or(false)) __builtin_trap();
  if (read.value.Result.Text != text) __builtin_trap();
  return 0;
}
