#pragma once
// One outcome of a check: what was found and, when it is a problem, what to do.
#include <string>
#include <vector>

namespace vorla::doctor {

// Not checked: the check needs a setting that is optional (the login hands
// the address over), so it neither passes nor fails.
enum class Outcome { Passed, Failed, NotChecked };

struct Finding {
  Outcome outcome = Outcome::Passed;
  std::string text;    // one line
  std::string remedy;  // what to do; shown under a failed or unchecked finding
  bool failed() const { return outcome == Outcome::Failed; }
};

inline Finding pass(std::string text) { return {Outcome::Passed, std::move(text), ""}; }
inline Finding fail(std::string text, std::string remedy) {
  return {Outcome::Failed, std::move(text), std::move(remedy)};
}
inline Finding notChecked(std::string text, std::string remedy) {
  return {Outcome::NotChecked, std::move(text), std::move(remedy)};
}

using Findings = std::vector<Finding>;

// "✅ text", "❌ text" or "➖ text" (not checked) and, indented under the last
// two, "→ remedy"; the failed text in red and the remedy in yellow while
// escape codes are on.
std::string renderFindings(const Findings& findings);

// A section's title line between empty lines.
std::string renderTitle(const std::string& title);

// The closing line: how many findings failed.
std::string renderSummary(size_t failed);

}  // namespace vorla::doctor
