#pragma once
// Fixed escape sequences of the terminal widgets. The widgets colour
// themselves: these never come from the blanked colour tables.
namespace vorla::console::ansi {

inline constexpr const char* kReset = "\x1b[0m";
inline constexpr const char* kYellow = "\x1b[33m";
inline constexpr const char* kGreen = "\x1b[32m";
inline constexpr const char* kCyan = "\x1b[36m";
inline constexpr const char* kFaint = "\x1b[2m";
inline constexpr const char* kGreenBold = "\x1b[32;1m";
inline constexpr const char* kHideCursor = "\x1b[?25l";
inline constexpr const char* kShowCursor = "\x1b[?25h";
inline constexpr const char* kEraseLine = "\r\x1b[2K";
inline constexpr const char* kEraseDown = "\x1b[J";

}  // namespace vorla::console::ansi
