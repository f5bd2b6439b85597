#pragma once
// The process-wide flag map: "Canary" (boolean), "Secret" and "Token" (texts),
// recorded by every command prologue. Only "Canary" is read.
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace vorla {

using FlagMap = std::map<std::string, std::variant<bool, std::string>>;

void setFlagMap(FlagMap flags);
// The recorded map; nullptr before any prologue recorded one.
const FlagMap* flagMap();
// The boolean the map holds under "Canary"; none when there is no map, no
// entry or an entry that is not a boolean.
std::optional<bool> canaryEntry(const FlagMap* flags);
// True only when the map holds the boolean true under "Canary".
bool canaryFlag();
bool canaryFlag(const FlagMap* flags);

}  // namespace vorla
