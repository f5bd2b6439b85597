/*
 * Keeps whole-file copies by path and compares the file's current stamp with the stored one before
 * handing a copy out.
 */
#include "httpd/small_builds.h"

#include <algorithm>

namespace vorla::httpd {
namespace {

// How long a file must have been left alone before a copy of it is kept.
constexpr std::chrono::seconds kSettled{2};

}  // namespace

std::vector<SmallBuilds::Entry>::iterator SmallBuilds::entryFor(const std::string& path) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
}

// The pointer leads into entries_, so use it before the next call that may change the store. A
// path that cannot be stamped also loses its copy.
const SmallBuild* SmallBuilds::find(const std::string& path) {
  const auto it = entryFor(path);
  if (it == entries_.end()) return nullptr;
  const std::optional<platform::FileStamp> now = platform::ReadOnlyFile::stampAt(path);
  if (now && *now == it->build.stamp) return &it->build;
  entries_.erase(it);
  return nullptr;
}

void SmallBuilds::keep(const std::string& path, SmallBuild build) {
  // A size mismatch means the bytes are not the stamped version. A change 1.5 seconds ago, or one
  // stamped in the future, is too recent.
  if (!build.bytes || build.bytes->size() != build.stamp.size || clock_() - build.stamp.changed < kSettled) return;
  const auto it = entryFor(path);
  if (it != entries_.end()) {
    it->build = std::move(build);
  } else {
    entries_.push_back({path, std::move(build)});
  }
}

}  // namespace vorla::httpd
