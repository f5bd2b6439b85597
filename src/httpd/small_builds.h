#pragma once
// Small builds kept in memory, one store per poller thread (no lock): a
// request for a build that has not changed since it was read costs one stat
// of its path instead of opening, reading and closing the file. A copy is
// used only while the path still names the very version that was read.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/read_only_file.h"

namespace vorla::httpd {

struct SmallBuild {
  platform::FileStamp stamp;
  std::shared_ptr<const std::string> bytes;  // the whole file
  std::string contentType;  // as sniffed from it
};

class SmallBuilds {
 public:
  using WallClock = std::function<std::chrono::system_clock::time_point()>;
  explicit SmallBuilds(WallClock clock = std::chrono::system_clock::now) : clock_(std::move(clock)) {}

  // The copy of the file at the path when the path still names the version
  // read; nullptr otherwise (a stale copy is dropped).
  const SmallBuild* find(const std::string& path);
  // Keeps a copy of a file read whole, when its last change is old enough:
  // a file system stamps changes with a coarse clock, so a change made in
  // the same tick as the one before would not show in the stamp.
  void keep(const std::string& path, SmallBuild build);

 private:
  struct Entry {
    std::string path;
    SmallBuild build;
  };
  std::vector<Entry>::iterator entryFor(const std::string& path);

  WallClock clock_;
  std::vector<Entry> entries_;  // one per row of the download table at most
};

}  // namespace vorla::httpd
