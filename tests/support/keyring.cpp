/*
 * Decides whether a test may touch the real credential store, and implements the in-memory store
 * used in its place. The two environment variables are checked before the store is asked, so a run
 * without the private session never contacts it.
 */
#include "support/keyring.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace vorla::test {

std::string keyringUnavailableReason() {
  const char* privateBus = std::getenv("VORLA_PRIVATE_KEYRING");
  if (!privateBus || std::string(privateBus) != "1") {
    return "the real Secret Service is used only on the private D-Bus session of scripts/test.sh "
           "(VORLA_PRIVATE_KEYRING=1), never on the desktop's own keyring";
  }
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return "no D-Bus session (run the suite through scripts/test.sh)";
  if (!platform::makeSystemCredentialStore()->available()) return "no Secret Service on the D-Bus session";
  return "";
}

std::string uniqueSecretName(const std::string& base) {
  static std::atomic<int> counter{0};
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  // The pid separates test processes running at once, the clock separates runs that get the same
  // pid, and the counter separates calls within one process.
  return base + "-" + std::to_string(::getpid()) + "-" + std::to_string(now) + "-" +
         std::to_string(counter++);
}

std::optional<platform::Credentials> MemoryStore::load(const std::string& secretName) {
  const auto it = entries_.find(secretName);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

bool MemoryStore::save(const std::string& secretName, const platform::Credentials& credentials) {
  // Saving under an existing name replaces its credentials.
  entries_[secretName] = credentials;
  return true;
}

}  // namespace vorla::test
