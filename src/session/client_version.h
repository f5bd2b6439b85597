#pragma once
// The client version: sent with every login, shown in the header and by
// `vorlasdk --version`, and the version of the packages.
namespace vorla {

inline constexpr const char* kClientVersion = "25050902";

}  // namespace vorla
