#pragma once
// The process-wide flag map: "Canary" (boolean), "Secret" and "Token" (texts),
// recorded by every command prologue. Only "Canary" is read.
#include <map>
#include <string>
#include <variant>

namespace vorla {

using FlagMap = std::map<std::string, std::variant<bool, std::string>>;

void setFlagMap(FlagMap flags);
// The recorded map; nullptr before any prologue recorded one.
const FlagMap* flagMap();
// True only when the map holds the boolean true under "Canary".
bool canaryFlag();
bool canaryFlag(const FlagMap* flags);

}  // namespace vorla
