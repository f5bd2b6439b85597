#pragma once
// The name of the system the program was built for.
#include <string>

namespace vorla::platform {

inline std::string systemName() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "darwin";
#else
  return "linux";
#endif
}

}  // namespace vorla::platform
