// The development-container tool: its verified download from the simulated
// site, and up and down starting the fake tool in a component folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/home_dir.h"
#include "support/console_capture.h"
#include "support/sim_process.h"
#include "support/temp_home.h"
#include "workstation/tool_download.h"
#include "workstation/up_down.h"

using namespace vorla;
using namespace vorla::workstation;
namespace fs = std::filesystem;

namespace {

// Downloads a small script from a simulated site and checks which file, if any, ends up on disk.
// The parameterised test calls getDownloadURL and downloadFile directly, with a site fault chosen
// by its row; the ToolInstall tests go through ensureOkteto and compare its console text as well.
// The simulator has to start first, because its address goes into VORLA_TOOL_DOWNLOAD_URL before
// the download code runs, and a temporary home receives the file.
const std::string kToolBody = "#!/bin/sh\necho the fake tool\n";

struct Download {
  const char* name;
  nlohmann::json site;
  std::string error;  // "" on success
  std::string pinned = "";  // VORLA_TOOL_SHA256
};

void PrintTo(const Download& d, std::ostream* os) { *os << d.name; }

class ToolDownloadTest : public ::testing::TestWithParam<Download> {};

TEST_P(ToolDownloadTest, OnlyAVerifiedFileBecomesTheTool) {
  const Download& c = GetParam();
  nlohmann::json site = c.site;
  // A row written as {} holds a null JSON value, which this first [] assignment turns into an
  // object.
  site["body"] = kToolBody;
  test::SimProcess sim(test::SimOptions(nlohmann::json{{"toolSite", site}}));
  test::TempHome home;
  home.env().set("VORLA_TOOL_DOWNLOAD_URL", sim.httpUrl());
  home.env().set("VORLA_TOOL_SHA256", c.pinned.empty() ? std::nullopt : std::optional<std::string>(c.pinned));
  const fs::path bin = home.programHome() / "bin";
  fs::create_directories(bin);
  const std::string url = getDownloadURL("linux", "x86_64", "stable").value();
  EXPECT_EQ(downloadFile(url, (bin / "okteto").string(), 1), c.error);
  if (c.error.empty()) {
    std::ifstream in(bin / "okteto");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kToolBody);
    EXPECT_EQ(fs::status(bin / "okteto").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  }
  // Counts every entry, not just okteto, so a partial file left under another name would fail the
  // row too.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(bin)) ++files;
  EXPECT_EQ(files, c.error.empty() ? 1u : 0u) << "a failed download leaves nothing behind";
  const auto requests = sim.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0]["path"], "/cli/stable/3.5.1/okteto-Linux-x86_64");
  EXPECT_EQ(requests[0]["headers"]["User-Agent"], "Mozilla/5.0 (Windows NT 10.0; Win64; x64)");
}

// The pinned digest has to be the SHA-256 of kToolBody, so a change to the body needs a new digest
// here. The noChecksum fault appears twice: with a pin the download passes, without one it is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Site, ToolDownloadTest,
    ::testing::Values(
        Download{"published_checksum", {}, ""},
        Download{"pinned_checksum", {{"fault", "noChecksum"}}, "",
                 "193ba72aeded61e973d79e2e3747dff3ef8eab8379721a73923eff6aece72b2d"},
        Download{"not_found", {{"fault", "404"}}, "failed to download file: 404 Not Found"},
        Download{"wrong_digest", {{"fault", "wrongDigest"}},
                 "checksum mismatch: the downloaded file is not the expected one"},
        Download{"no_checksum", {{"fault", "noChecksum"}},
                 "no checksum published for the download: 404 Not Found"},
        Download{"interrupted", {{"fault", "cut"}}, "Transferred a partial file"},
        Download{"stalled", {{"fault", "stall"}}, "Timeout was reached"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ToolInstall, ReportsTheFailedDownloadWithItsStatusLine) {
  test::SimProcess sim(test::SimOptions(nlohmann::json{{"toolSite", {{"fault", "404"}}}}));
  test::TempHome home;
  home.env().set("VORLA_TOOL_DOWNLOAD_URL", sim.httpUrl());
  // Starts as a failure with an empty text, which would not satisfy the check below if the lambda
  // never assigned it.
  util::Result<std::string> result = util::Result<std::string>::failure("");
  const auto out = test::capture([&] { result = ensureOkteto(); });
  EXPECT_EQ(result.error(), "error in downloading KubeSync: failed to download file: 404 Not Found");
  // The expected lines name linux and x86_64, so the test passes just on such a host.
  EXPECT_EQ(out.out, "\nKubeSync missing, downloading...\nOS: linux\nArchitecture: x86_64\n");
  EXPECT_FALSE(fs::exists(toolPath()));
}

TEST(ToolInstall, WithoutATerminalPrintsOnlyTheFinalLines) {
  // Three pieces 120 ms apart leave time in which progress could be drawn; the exact comparison
  // below shows that none is.
  test::SimProcess sim(
      test::SimOptions(nlohmann::json{{"toolSite", {{"body", kToolBody}, {"pieces", 3}, {"pieceDelayMs", 120}}}}));
  test::TempHome home;
  home.env().set("VORLA_TOOL_DOWNLOAD_URL", sim.httpUrl());
  util::Result<std::string> result = util::Result<std::string>::failure("");
  const auto out = test::capture([&] { result = ensureOkteto(); });
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(out.out, "\nKubeSync missing, downloading...\nOS: linux\nArchitecture: x86_64\n"
                     "KubeSync downloaded successfully: " + toolPath() + "\n");
}

}  // namespace
