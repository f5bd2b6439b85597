#pragma once
// Reading and creating files that hold settings or secrets, safely against
// planted links, FIFOs and devices.
#include <cstddef>
#include <string>

namespace vorla::platform {

struct FileContent {
  enum class Status { Read, Missing, NotRegular, TooLarge, Failed };
  Status status = Status::Failed;
  std::string content;  // when Read
  std::string error;    // when Failed: the system's text
};

// Reads a regular file of at most maxBytes. A symbolic link is not followed
// (it counts as not regular) and a FIFO or device is never waited on. With
// ownerOnly, a file that others may read or write is first made owner-only.
FileContent readRegularFile(const std::string& path, size_t maxBytes, bool ownerOnly = false);

// Creates an empty owner-only file when nothing (not even a dangling link) is
// at path. "" on success, else the system's error text.
std::string createOwnerOnlyFile(const std::string& path);

}  // namespace vorla::platform
