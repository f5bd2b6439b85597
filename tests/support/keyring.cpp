#include "support/keyring.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace vorla::test {

std::string keyringUnavailableReason() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return "no D-Bus session (run the suite through scripts/test.sh)";
  if (!platform::makeSystemCredentialStore()->available()) return "no Secret Service on the D-Bus session";
  return "";
}

std::string uniqueSecretName(const std::string& base) {
  static std::atomic<int> counter{0};
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return base + "-" + std::to_string(::getpid()) + "-" + std::to_string(now) + "-" +
         std::to_string(counter++);
}

}  // namespace vorla::test
