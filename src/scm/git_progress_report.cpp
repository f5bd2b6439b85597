#include "scm/git_progress_report.h"

#include <sstream>

#include "scm/progress_text.h"

namespace vorla::scm {
namespace {

// A cursor over the line; every read either consumes what it expects or
// fails, leaving the line unread.
struct Reader {
  std::string_view rest;

  bool take(std::string_view text) {
    if (rest.substr(0, text.size()) != text) return false;
    rest.remove_prefix(text.size());
    return true;
  }
  void skipBlanks() {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  // Decimal digits into a number; false when there are none or it does not fit.
  bool number(std::uint64_t& value, size_t* digits = nullptr) {
    size_t n = 0;
    value = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') {
      if (__builtin_mul_overflow(value, 10u, &value) ||
          __builtin_add_overflow(value, static_cast<std::uint64_t>(rest[n] - '0'), &value))
        return false;
      ++n;
    }
    rest.remove_prefix(n);
    if (digits) *digits = n;
    return n > 0;
  }
};

// "512 bytes", "1 byte", "1.20 MiB": git's sizes, 1024-based.
std::optional<std::uint64_t> byteSize(Reader& in) {
  std::uint64_t whole = 0, fraction = 0, scale = 1;
  if (!in.number(whole)) return std::nullopt;
  if (in.take(".")) {
    size_t digits = 0;
    if (!in.number(fraction, &digits) || digits > 6) return std::nullopt;
    while (digits--) scale *= 10;
  }
  struct Unit {
    std::string_view name;
    std::uint64_t size;
  };
  static constexpr Unit kUnits[] = {{" bytes", 1},         {" byte", 1},          {" KiB", 1ull << 10},
                                    {" MiB", 1ull << 20}, {" GiB", 1ull << 30}, {" TiB", 1ull << 40}};
  for (const Unit& unit : kUnits) {
    if (!in.take(unit.name)) continue;
    std::uint64_t value = 0;
    if (__builtin_mul_overflow(whole, unit.size, &value)) return std::nullopt;
    // fraction < scale <= 10^6 and size <= 2^40: the product fits.
    if (__builtin_add_overflow(value, fraction * unit.size / scale, &value)) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "Title: 12..." as git draws its reports ("Updating files: 100% (3/3), done.")
// and as the remote's come ("remote: Counting objects: 5, done.", and the
// summary "remote: Total 5 (delta 0), ...").
bool isProgressReport(std::string_view line) {
  Reader in{line};
  if (in.take("remote: ") && in.take("Total ")) return true;
  size_t title = 0;
  while (title < in.rest.size() && (isLetter(in.rest[title]) || (title > 0 && in.rest[title] == ' '))) ++title;
  if (title == 0) return false;
  in.rest.remove_prefix(title);
  std::uint64_t count = 0;
  if (!in.take(":")) return false;
  in.skipBlanks();
  return in.number(count);
}

}  // namespace

std::optional<GitProgressReport> parseGitProgress(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  Reader in{line};
  GitProgressReport report;
  if (in.take("Receiving objects:")) report.phase = GitProgressReport::Phase::receiving;
  else if (in.take("Resolving deltas:")) report.phase = GitProgressReport::Phase::resolving;
  else return std::nullopt;
  in.skipBlanks();
  std::uint64_t percent = 0;
  if (!in.number(percent) || percent > 100 || !in.take("% (") || !in.number(report.done) || !in.take("/") ||
      !in.number(report.total) || !in.take(")") || report.done > report.total)
    return std::nullopt;
  if (in.rest.empty()) return report;
  if (!in.take(", ")) return std::nullopt;
  report.bytes = byteSize(in);  // absent before the first throughput, and in ", done."
  return report;
}

void DrawnLines::add(std::string_view piece, const std::function<void(std::string_view line)>& each) {
  for (char c : piece) {
    if (c == '\r' || c == '\n') {
      if (!overlong_ && !line_.empty()) each(line_);
      line_.clear();
      overlong_ = false;
    } else if (overlong_) {
      continue;
    } else if (line_.size() < kMaxLine) {
      line_ += c;
    } else {
      line_.clear();
      overlong_ = true;
    }
  }
}

std::string withoutProgress(std::string_view output) {
  ProgressText text;
  std::istringstream lines(text.add(output) + text.finish());
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (!isProgressReport(line)) kept += line + "\n";
  return kept;
}

}  // namespace vorla::scm
