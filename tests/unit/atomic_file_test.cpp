// Whole-file replacement: the new content or the old one, never half of
// either, no temporary file left behind, and a reader that holds the old file
// open keeps reading the old content.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/atomic_file.h"
#include "support/env_override.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;

// Reads in binary so line ends compare as stored. A file that cannot be opened gives the same
// empty string as an empty one.
std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts the entries directly in the folder, so a temporary file left behind shows up as one too
// many.
size_t filesIn(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// A reader that holds the file open while it is replaced. On Windows it lets
// others delete and rename the file (FILE_SHARE_DELETE), as a reader must for
// a replace to succeed there.
class OpenReader {
 public:
#ifdef _WIN32
  // The default lets others read, write, delete and rename; a narrower share makes the holder
  // block a replace.
  explicit OpenReader(const fs::path& path, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)
      : handle_(CreateFileW(path.wstring().c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~OpenReader() { CloseHandle(handle_); }
  bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
  std::string readAll() {
    // One read of at most 4096 bytes, ample for the few bytes these tests store.
    std::string text(4096, '\0');
    DWORD got = 0;
    ReadFile(handle_, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    text.resize(got);
    return text;
  }

 private:
  HANDLE handle_;
#else
  explicit OpenReader(const fs::path& path) : in_(path, std::ios::binary) {}
  bool open() const { return in_.is_open(); }
  // Reads through the stream opened earlier, which on POSIX stays bound to the old file even after
  // another is renamed over its name.
  std::string readAll() {
    std::ostringstream text;
    text << in_.rdbuf();
    return text.str();
  }

 private:
  std::ifstream in_;
#endif
};

// The old text is longer than the new, so overwriting in place without truncating would leave a
// visible tail.
TEST(AtomicFile, ReplacesTheContentAndLeavesNoOtherFile) {
  test::TempDir dir;
  const fs::path target = dir.write("settings.json", "old content that is longer");
  EXPECT_EQ(platform::writeFileAtomically(target.string(), "new"), "");
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(platform::writeFileAtomically((dir.path() / "fresh").string(), "first"), "");
  EXPECT_EQ(contentOf(dir.path() / "fresh"), "first");
  // The replaced target and the newly created file, nothing else.
  EXPECT_EQ(filesIn(dir.path()), 2u);
}

// The hook answers true for one named step, which makes the call fail there. Whichever step it is,
// the old content must survive, the folder must hold only the target, and the error must name the
// step and the path.
TEST(AtomicFile, AFailedStepKeepsTheOldContentAndRemovesTheTemporaryFile) {
  const struct Case {
    const char* step;
    const char* error;
  } cases[] = {{"create", "cannot create a file beside "}, {"write", "cannot write "}, {"rename", "cannot replace "}};
  for (const auto& c : cases) {
    test::TempDir dir;
    const fs::path target = dir.write("kubeconfig.yaml", "old");
    platform::setAtomicWriteFault([&](const std::string& step) { return step == c.step; });
    const std::string error = platform::writeFileAtomically(target.string(), "new");
    // Cleared before the checks: the lambda refers to this iteration's c, and later writes must
    // not meet the fault.
    platform::setAtomicWriteFault(nullptr);
    // rfind from position 0 gives 0 only when the error begins with this text, so the system's
    // reason after it may vary.
    EXPECT_EQ(error.rfind(c.error + target.string() + ": ", 0), 0u) << c.step << ": " << error;
    EXPECT_EQ(contentOf(target), "old") << c.step;
    EXPECT_EQ(filesIn(dir.path()), 1u) << c.step;
  }
}

#ifdef _WIN32
// Wine's ntdll exports wine_get_version and the one in Windows does not, so the lookup tells them
// apart.
bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
#else
bool underWine() { return false; }
#endif

TEST(AtomicFile, AReaderOfTheOldFileKeepsItsContent) {
  if (underWine())
    GTEST_SKIP() << "wine refuses to rename over a file that is open, even with delete sharing "
                    "(Access denied); the case is for a real Windows machine";
  test::TempDir dir;
  const fs::path target = dir.write("sshKey.json", "old");
  // Has to be open before the replace, or it would find the new file.
  OpenReader reader(target);
  ASSERT_TRUE(reader.open());
  EXPECT_EQ(platform::writeFileAtomically(target.string(), "new"), "");
  EXPECT_EQ(contentOf(target), "new");
  // Opening by name gives the new text while the earlier handle still gives the old, so the file
  // was swapped and not rewritten in place.
  EXPECT_EQ(reader.readAll(), "old");
  EXPECT_EQ(filesIn(dir.path()), 1u);
}

#ifdef _WIN32
TEST(AtomicFile, AFileHeldWithoutDeleteSharingIsNotReplacedAndSaysWhy) {
  test::TempDir dir;
  const fs::path target = dir.write("okteto.yml", "old");
  // Sharing reads only makes Windows refuse the rename over this file while the holder is open.
  OpenReader holder(target, FILE_SHARE_READ);
  ASSERT_TRUE(holder.open());
  const std::string error = platform::writeFileAtomically(target.string(), "new");
  EXPECT_EQ(error.rfind("cannot replace " + target.string() + ": ", 0), 0u) << error;
  // The message must be longer than its fixed prefix, so some reason follows it.
  EXPECT_GT(error.size(), ("cannot replace " + target.string() + ": ").size()) << "the system's reason";
  EXPECT_EQ(holder.readAll(), "old");
  EXPECT_EQ(filesIn(dir.path()), 1u);
}
#else
TEST(AtomicFile, TheNewFileIsOwnerOnlyWhateverTheOldModeWas) {
  test::TempDir dir;
  const fs::path target = dir.write("secret", "old");
  // Starts from mode 0777, so permissions carried over from the old file would show.
  fs::permissions(target, fs::perms::all);
  EXPECT_EQ(platform::writeFileAtomically(target.string(), "new"), "");
  // The mask leaves the nine permission bits, which must come to 0600.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}
#endif

}  // namespace
}  // namespace vorla
