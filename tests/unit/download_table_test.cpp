// Where the download server finds the builds: VORLA_DOWNLOAD_DIR as the user
// writes it, and on Windows a path without a drive letter on the current drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "httpd/download.h"
#include "support/env_override.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;

const std::string kBuild = "PK\x03\x04 the build";

// The reply to ?file=win with the build folder given as downloadDir.
std::string fetchWin(const std::string& downloadDir) {
  const httpd::RequestHead head{"GET", "/api/v4/vorlasdk/download/?file=win", 1, false, std::nullopt, false};
  httpd::Reply reply = httpd::download({head, false}, downloadDir);
  std::string bytes = reply.bytes;
  if (reply.body) bytes += *reply.body;
  if (reply.file) {  // a large build's body comes from the opened file
    std::string body(reply.fileSize, '\0');
    if (reply.file->readAt(body.data(), body.size(), reply.fileOffset) != static_cast<long long>(body.size())) return {};
    bytes += body;
  }
  return bytes;
}

class DownloadTable : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() / "win");
    std::ofstream(dir_.path() / "win" / "vorlasdk.zip", std::ios::binary) << kBuild;
  }
  bool served(const std::string& downloadDir) {
    const std::string reply = fetchWin(downloadDir);
    return reply.rfind("HTTP/1.1 200 OK\r\n", 0) == 0 && reply.size() > kBuild.size() &&
           reply.compare(reply.size() - kBuild.size(), kBuild.size(), kBuild) == 0;
  }
  test::TempDir dir_;
};

TEST_F(DownloadTable, TheFolderIsTakenAsWritten) {
  const std::string native = dir_.path().string();  // backslashes and a drive letter on Windows
  const struct Case {
    const char* what;
    std::string dir;
    bool served;
  } cases[] = {
      {"as the system writes it", native, true},
      {"with a separator at the end", native + (native.find('\\') != std::string::npos ? "\\" : "/"), true},
      {"with two separators at the end", native + "//", true},
      {"with forward slashes", dir_.path().generic_string(), true},
      {"another folder", native + "-missing", false},
  };
  for (const auto& c : cases) EXPECT_EQ(served(c.dir), c.served) << c.what << ": " << c.dir;
}

#ifdef _WIN32
TEST_F(DownloadTable, APathWithoutADriveLetterIsOnTheCurrentDrive) {
  const fs::path saved = fs::current_path();
  fs::current_path(dir_.path());  // the temporary folder's drive becomes the current one
  const std::string withoutDrive = dir_.path().string().substr(2);  // "\Users\...\vorla-test-N"
  const bool servedFromHere = served(withoutDrive);
  const bool servedWithSlashes = served(dir_.path().relative_path().generic_string().insert(0, "/"));
  fs::current_path(saved);
  EXPECT_TRUE(servedFromHere) << withoutDrive;
  EXPECT_TRUE(servedWithSlashes);
}
#endif

}  // namespace
}  // namespace vorla
