#pragma once
// One outcome of a check: what was found and, when it is a problem, what to do.
#include <string>
#include <vector>

namespace vorla::doctor {

struct Finding {
  bool passed = true;
  std::string text;    // one line
  std::string remedy;  // what to do; shown only under a failed finding
};

inline Finding pass(std::string text) { return {true, std::move(text), ""}; }
inline Finding fail(std::string text, std::string remedy) { return {false, std::move(text), std::move(remedy)}; }

using Findings = std::vector<Finding>;

// "✅ text" or "❌ text" and, indented under it, "→ remedy"; the failed text in
// red and the remedy in yellow while escape codes are on.
std::string renderFindings(const Findings& findings);

// A section's title line between empty lines.
std::string renderTitle(const std::string& title);

// The closing line: how many findings failed.
std::string renderSummary(size_t failed);

}  // namespace vorla::doctor
