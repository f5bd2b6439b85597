#pragma once
// The pure parts of the JSON log line: quoting, the level rule, the time and
// the whole line, free of clock, zone and output.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorla::logline {

// A wall-clock time in some zone, with that zone's offset from UTC.
struct LocalTime {
  int year, month, day, hour, minute, second;
  int offsetSeconds;
};

struct Fields {
  std::string jobId, caller, level, msg;
  long long pid = 0;
  LocalTime time{};
};

// A JSON string literal: invalid UTF-8 becomes \ufffd, and "<", ">", "&",
// U+2028 and U+2029 are escaped so the line is safe to embed in HTML.
std::string quote(std::string_view text);
// "2026-05-09T14:03:07+02:00"; UTC gives "+00:00".
std::string rfc3339(const LocalTime& t);
// The level written for the first level given: "info" (also when none is
// given), "warning" for "warn", "error"; nullopt for anything else.
std::optional<std::string> levelFor(const std::vector<std::string>& levels);
// The JSON object and its line feed.
std::string format(const Fields& f);
// A float as %v prints it: shortest digits, exponent form below 1e-4 and from 1e6.
std::string floatText(double value);

}  // namespace vorla::logline
