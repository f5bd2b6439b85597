#include "session/flag_map.h"

namespace vorla {
namespace {

std::optional<FlagMap>& storedMap() {
  static std::optional<FlagMap> map;
  return map;
}

}  // namespace

void setFlagMap(FlagMap flags) { storedMap() = std::move(flags); }

const FlagMap* flagMap() { return storedMap() ? &*storedMap() : nullptr; }

std::optional<bool> canaryEntry(const FlagMap* flags) {
  if (!flags) return std::nullopt;
  const auto it = flags->find("Canary");
  if (it == flags->end()) return std::nullopt;
  if (const bool* value = std::get_if<bool>(&it->second)) return *value;
  return std::nullopt;
}

bool canaryFlag(const FlagMap* flags) { return canaryEntry(flags).value_or(false); }

bool canaryFlag() { return canaryFlag(flagMap()); }

}  // namespace vorla
