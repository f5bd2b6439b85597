// The JSON log line: a quoted text is a JSON string that reads back as the
// text (invalid UTF-8 as U+FFFD), with no raw control byte and no "<", ">" or
// "&"; a whole line is one JSON object with its six members in order; a float
// prints as digits that read back as the same number.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "util/log_line.h"

namespace {

bool validUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

void checkQuoted(const std::string& text) {
  const std::string quoted = vorla::logline::quote(text);
  for (char c : quoted) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || c == '<' || c == '>' || c == '&') __builtin_trap();
  }
  const auto back = nlohmann::json::parse(quoted, nullptr, false);
  if (back.is_discarded() || !back.is_string()) __builtin_trap();
  if (validUtf8(text) && back.get<std::string>() != text) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  double number = 0;
  if (in.remaining_bytes() >= sizeof number) {
    const auto bytes = in.ConsumeBytes<uint8_t>(sizeof number);
    std::memcpy(&number, bytes.data(), sizeof number);
    const std::string shown = vorla::logline::floatText(number);
    if (std::isfinite(number) && std::strtod(shown.c_str(), nullptr) != number) __builtin_trap();
  }
  vorla::logline::Fields f;
  f.pid = in.ConsumeIntegral<long long>();
  f.time = {in.ConsumeIntegralInRange(0, 9999), in.ConsumeIntegralInRange(1, 12), in.ConsumeIntegralInRange(1, 31),
            in.ConsumeIntegralInRange(0, 23),   in.ConsumeIntegralInRange(0, 59), in.ConsumeIntegralInRange(0, 60),
            in.ConsumeIntegralInRange(-86399, 86399)};
  f.jobId = in.ConsumeRandomLengthString(64);
  f.caller = in.ConsumeRandomLengthString(64);
  f.level = in.ConsumeRandomLengthString(16);
  f.msg = in.ConsumeRemainingBytesAsString();
  for (const std::string* text : {&f.jobId, &f.caller, &f.level, &f.msg}) checkQuoted(*text);

  const std::string line = vorla::logline::format(f);
  if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) __builtin_trap();
  const auto doc = nlohmann::ordered_json::parse(line, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || doc.size() != 6) __builtin_trap();
  const char* order[] = {"JobID", "caller", "level", "msg", "pid", "time"};
  size_t k = 0;
  for (const auto& [name, value] : doc.items())
    if (name != order[k++]) __builtin_trap();
  if (doc["pid"] != f.pid || doc["time"].get<std::string>().size() < 25) __builtin_trap();
  return 0;
}
