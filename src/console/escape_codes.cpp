/*
 * Turns two environment variables and the kind of output into one process-wide atomic flag, which
 * the writers of codes then read.
 */
#include "console/escape_codes.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

#include "console/io.h"

namespace vorla::console {
namespace {

// Read by the spinner's thread too.
std::atomic<bool> g_codesOn{true};

bool isSet(const char* value) { return value && *value; }

}  // namespace

bool escapeCodesFor(const char* noColor, const char* cliColorForce, bool terminal) {
  // Tested first, so a forced "1" wins even with NO_COLOR set and no terminal; "0" falls through
  // to the ordinary rule.
  if (isSet(cliColorForce) && std::string_view(cliColorForce) != "0") return true;
  return terminal && !isSet(noColor);
}

void decideEscapeCodes() {
  setEscapeCodes(escapeCodesFor(std::getenv("NO_COLOR"), std::getenv("CLICOLOR_FORCE"),
                                io::outputIsTerminal()));
}

bool escapeCodesOn() { return g_codesOn.load(std::memory_order_relaxed); }

bool setEscapeCodes(bool on) { return g_codesOn.exchange(on); }

}  // namespace vorla::console
