/*
 * Matches an environment entry's first characters against the program's own prefix: "vorla_x=1" is
 * withheld, "VORLA" is too short.
 */
#include "platform/child_process.h"

namespace vorla::platform {

bool withheldFromChildren(std::string_view entry) {
  constexpr std::string_view kOwnPrefix = "VORLA_";
  if (entry.size() < kOwnPrefix.size()) return false;
  for (size_t i = 0; i < kOwnPrefix.size(); ++i) {
    const char c = entry[i];
    // Folds ASCII letters only, whatever the locale.
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != kOwnPrefix[i]) return false;
  }
  return true;
}

}  // namespace vorla::platform
