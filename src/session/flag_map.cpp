#include "session/flag_map.h"

#include <optional>

namespace vorla {
namespace {

std::optional<FlagMap>& storedMap() {
  static std::optional<FlagMap> map;
  return map;
}

}  // namespace

void setFlagMap(FlagMap flags) { storedMap() = std::move(flags); }

const FlagMap* flagMap() { return storedMap() ? &*storedMap() : nullptr; }

bool canaryFlag(const FlagMap* flags) {
  if (!flags) return false;
  auto it = flags->find("Canary");
  if (it == flags->end()) return false;
  const bool* value = std::get_if<bool>(&it->second);
  return value && *value;
}

bool canaryFlag() { return canaryFlag(flagMap()); }

}  // namespace vorla
