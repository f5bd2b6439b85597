#pragma once
// The client version: sent with every login, shown in the header and by
// `vorlasdk --version`. CMake reads it from this line for the packages' version.
namespace vorla {

inline constexpr const char* kClientVersion = "25050902";

}  // namespace vorla
