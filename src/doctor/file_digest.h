#pragma once
// The SHA-256 of a file, to compare a downloaded tool with its published
// checksum; bounded in size and in time, so that a huge or slow file cannot
// hold the doctor up.
#include <chrono>
#include <cstdint>
#include <string>

#include "util/result.h"

namespace vorla::doctor {

struct DigestBounds {
  uint64_t maxBytes;                               // a larger file is not hashed
  std::chrono::steady_clock::time_point deadline;  // the hashing stops here
};

// 64 lower-case hex digits, or why the file was not hashed: not a regular
// file (a link is followed), larger than maxBytes, unreadable, or not hashed
// to its end before the deadline.
util::Result<std::string> sha256OfFile(const std::string& path, const DigestBounds& bounds);

}  // namespace vorla::doctor
