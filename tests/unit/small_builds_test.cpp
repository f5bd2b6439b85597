// The poller thread's copies of small builds: a copy is used only while the
// path still names the very file that was read, and only a file left alone
// for a while is copied at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "httpd/download.h"
#include "httpd/small_builds.h"
#include "support/env_override.h"
#include "util/logga.h"

namespace vorla::httpd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using WallTime = std::chrono::system_clock::time_point;

void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

// Puts the file's modification time an hour back, so that any later write
// shows in its stamp whatever the file system clock's tick.
void ageFile(const fs::path& p) { fs::last_write_time(p, fs::last_write_time(p) - 1h); }

SmallBuild copyOf(const fs::path& p, std::string contentType = "application/octet-stream") {
  std::unique_ptr<platform::ReadOnlyFile> f = platform::ReadOnlyFile::openRegular(p.string());
  std::string bytes(f->size(), '\0');
  bytes.resize(static_cast<size_t>(std::max(0LL, f->readAt(bytes.data(), bytes.size(), 0))));
  return {*f->stamp(), std::make_shared<const std::string>(bytes), std::move(contentType)};
}

class SmallBuildsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogSink([](std::string_view) {});
    fs::create_directories(dir_.path() / "mac");
    path_ = dir_.path() / "mac" / "vorlasdk";
    write(path_, "first version");
    ageFile(path_);
  }
  void TearDown() override { setLogSink(nullptr); }
  // A clock an hour ahead: the file counts as left alone for long.
  WallTime later() const { return std::chrono::system_clock::now() + 1h; }

  test::TempDir dir_;
  fs::path path_;
};

TEST_F(SmallBuildsTest, ACopyIsUsedUntilThePathNamesAnotherVersion) {
  const struct Case {
    const char* change;
    void (*apply)(const fs::path&);
  } cases[] = {
      {"rewritten in place, same size", [](const fs::path& p) { write(p, "other version"); }},
      {"truncated", [](const fs::path& p) { fs::resize_file(p, 3); }},
      {"replaced by a rename", [](const fs::path& p) {
         write(p.string() + ".new", "first version");
         fs::rename(p.string() + ".new", p);
       }},
      {"removed", [](const fs::path& p) { fs::remove(p); }},
      {"turned into a folder", [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    fs::remove_all(path_);
    write(path_, "first version");
    ageFile(path_);
    SmallBuilds builds([&] { return later(); });
    builds.keep(path_.string(), copyOf(path_));
    const SmallBuild* kept = builds.find(path_.string());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept->bytes, "first version");
    c.apply(path_);
    EXPECT_EQ(builds.find(path_.string()), nullptr);
    EXPECT_EQ(builds.find(path_.string()), nullptr);  // the stale copy is gone, not kept aside
  }
}

TEST_F(SmallBuildsTest, ARecentlyChangedFileOrAShortReadIsNotKept) {
  const SmallBuild copy = copyOf(path_);
  SmallBuilds justChanged([&] { return copy.stamp.changed + 1s; });
  justChanged.keep(path_.string(), copy);
  EXPECT_EQ(justChanged.find(path_.string()), nullptr);

  SmallBuilds settled([&] { return later(); });
  SmallBuild shortRead = copy;
  shortRead.bytes = std::make_shared<const std::string>(copy.bytes->substr(1));  // the file shrank while it was read
  settled.keep(path_.string(), shortRead);
  EXPECT_EQ(settled.find(path_.string()), nullptr);
  settled.keep(path_.string(), copy);
  EXPECT_NE(settled.find(path_.string()), nullptr);
}

// The download's replies are the same whether the build comes from the file
// or from the copy, and a build rewritten in place goes out in its new version.
TEST_F(SmallBuildsTest, RepliesFromACopyEqualThoseFromTheFile) {
  SmallBuilds builds([&] { return later(); });
  const auto reply = [&](const char* method, bool keepAlive, SmallBuilds* from) {
    const RequestHead head{method, "/api/v4/vorlasdk/download/?file=mac", 1, keepAlive, std::nullopt, false};
    const Reply r = download({head, keepAlive}, dir_.path().string(), from);
    EXPECT_EQ(r.file, nullptr);
    EXPECT_EQ(r.keepOpen, keepAlive);
    return r.bytes + (r.body ? *r.body : "");
  };
  for (const char* method : {"GET", "HEAD"}) {
    for (const bool keepAlive : {true, false}) {
      SCOPED_TRACE(std::string(method) + (keepAlive ? " keep-alive" : " close"));
      const std::string fromFile = reply(method, keepAlive, nullptr);
      EXPECT_EQ(reply(method, keepAlive, &builds), fromFile);  // read, and kept
      ASSERT_NE(builds.find(path_.string()), nullptr);
      EXPECT_EQ(reply(method, keepAlive, &builds), fromFile);  // from the copy
    }
  }
  write(path_, "<html>other");
  const std::string fresh = reply("GET", false, &builds);
  EXPECT_NE(fresh.find("Content-Type: text/html\r\n"), std::string::npos) << fresh;
  EXPECT_TRUE(fresh.ends_with("\r\n\r\n<html>other")) << fresh;
}

}  // namespace
}  // namespace vorla::httpd
