#pragma once
// How long a REST call may wait and how much of a reply it may hold, and how
// an error body is shown to the user.
#include <chrono>
#include <cstddef>
#include <string>

namespace vorla::net {

struct ReplyLimits {
  std::chrono::milliseconds connectTimeout{30'000};  // to open the connection
  std::chrono::milliseconds idleTimeout{60'000};     // with no byte moving either way
  std::chrono::milliseconds totalTimeout{0};         // for the whole call, trickling or not; 0: none
  size_t maxBodyBytes = 64u << 20;                   // a reply held in memory
  size_t shownBodyBytes = 4096;                      // of an error body on the terminal
};

const ReplyLimits& replyLimits();

// Replaces the limits for the lifetime of the object (tests).
class ReplyLimitsOverride {
 public:
  explicit ReplyLimitsOverride(const ReplyLimits& limits);
  ~ReplyLimitsOverride();
  ReplyLimitsOverride(const ReplyLimitsOverride&) = delete;
  ReplyLimitsOverride& operator=(const ReplyLimitsOverride&) = delete;

 private:
  ReplyLimits saved_;
};

// A reply body for the terminal: its first shownBodyBytes (cut at a character
// boundary), secrets masked and control characters replaced, then a line
// saying how much was left out.
std::string shownBody(const std::string& body);

}  // namespace vorla::net
