#pragma once
// Standard log line "yyyy/MM/dd HH:mm:ss msg" on io::err() (until the console
// layer offers it).
#include <string_view>

namespace vorla::detail {
void logLine(std::string_view message);
}  // namespace vorla::detail
