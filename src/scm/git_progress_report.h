#pragma once
// The progress reports the git executable draws on its standard error while
// it clones ("Receiving objects:  45% (450/1000), 1.20 MiB | 300.00 KiB/s",
// "Resolving deltas: 100% (30/30), done."), each ended by a carriage return
// while it is redrawn and by a line feed once done. Pure functions over the
// bytes git writes, which may come from a hostile server's side band too:
// bounded, and never trusting a number.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorla::scm {

struct GitProgressReport {
  enum class Phase { receiving, resolving };
  Phase phase = Phase::receiving;
  std::uint64_t done = 0;
  std::uint64_t total = 0;              // never below done
  std::optional<std::uint64_t> bytes;   // received so far, once git says ("1.20 MiB" read as 1258291)
};

// One drawn line (no carriage return or line feed in it). nullopt for any
// other text: the remote's lines, messages, a number that does not fit, junk.
std::optional<GitProgressReport> parseGitProgress(std::string_view line);

// git's output in pieces of any size, cut into the lines it draws: each piece
// of text ended by a carriage return or a line feed, handed out once it is
// ended. At most kMaxLine bytes of a line are kept; a longer one is dropped
// whole, so text without an end costs no memory.
class DrawnLines {
 public:
  static constexpr size_t kMaxLine = 1024;
  void add(std::string_view piece, const std::function<void(std::string_view line)>& each);

 private:
  std::string line_;
  bool overlong_ = false;
};

// git's output as a person reads it after the end, for an error text: each
// line as it finally stood, without the progress reports (git's own and the
// remote's "remote: Counting objects: 100% (5/5), done.").
std::string withoutProgress(std::string_view output);

}  // namespace vorla::scm
