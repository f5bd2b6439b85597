/*
 * Pins the rules behind the workstation commands: which tool file is downloaded and how its
 * checksum is read, which network interfaces count as a VPN, which folders and names are accepted,
 * and how a microservice reply becomes rows and fields. Most tests pass literal values straight to
 * one function. The folder checks need real directories, which a fixture builds under a temporary
 * home. Messages and the box layout are compared literally, so a change of wording or spacing has
 * to be made here too.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/console_capture.h"
#include "support/env_override.h"
#include "workstation/components.h"
#include "workstation/developer.h"
#include "workstation/environment_check.h"
#include "workstation/ms_detail.h"
#include "workstation/tool_download.h"
#include "workstation/verified_file.h"
#include "workstation/working_dir.h"

namespace vorla::workstation {
namespace {

TEST(ToolDownloadUrl, SystemAndArchitectureRules) {
  test::EnvOverride env;
  env.set("VORLA_TOOL_DOWNLOAD_URL", "https://get.example");
  struct Case {
    const char *os, *arch, *url;
  } cases[] = {
      {"windows", "amd64", "https://get.example/cli/stable/3.5.1/okteto.exe"},
      {"linux", "x86_64", "https://get.example/cli/stable/3.5.1/okteto-Linux-x86_64"},
      {"linux", "aarch64", "https://get.example/cli/stable/3.5.1/okteto-Linux-arm64"},
      {"darwin", "armv8", "https://get.example/cli/stable/3.5.1/okteto-Darwin-arm64"},
      {"darwin", "arm64", "https://get.example/cli/stable/3.5.1/okteto-Darwin-arm64"},
  };
  // The third argument is "beta", yet the expected paths say stable: it does not change the URL
  // for these systems.
  for (const auto& c : cases) {
    const auto url = getDownloadURL(c.os, c.arch, "beta");
    ASSERT_TRUE(url.ok()) << c.os << c.arch;
    EXPECT_EQ(url.value(), c.url);
  }
  // System names match case-sensitively, so "Linux" is refused where "linux" passes.
  for (auto [os, arch] : {std::pair{"freebsd", "amd64"}, {"linux", ""}, {"linux", "386"}, {"Linux", "x86_64"}})
    EXPECT_EQ(getDownloadURL(os, arch, "stable").error(), "unsupported OS or architecture") << os << arch;
  // This mapping turns 386 into x86_64, while getDownloadURL refuses a plain 386, so it matters
  // whether an architecture has been mapped before the URL is built.
  EXPECT_EQ(requestedArchitecture("386"), "x86_64");
  EXPECT_EQ(requestedArchitecture("amd64"), "x86_64");
  EXPECT_EQ(requestedArchitecture("arm64"), "arm64");
}

TEST(ToolDownloadUrl, ChecksumTextTakesTheFirstTokenOfSixtyFourHexDigits) {
  const std::string sum(64, 'a');
  EXPECT_EQ(checksumFromText(sum + "  okteto-Linux-x86_64\n"), sum);
  // Leading white space is skipped and upper-case digits come back in lower case.
  EXPECT_EQ(checksumFromText("\n" + std::string(64, 'B')), std::string(64, 'b'));
  EXPECT_EQ(checksumFromText(std::string(63, 'a')), "");
  // Sixty-four characters long, but g is no hex digit. An empty result means that no checksum was
  // found.
  EXPECT_EQ(checksumFromText(std::string(63, 'a') + "g"), "");
  EXPECT_EQ(checksumFromText(""), "");
}

// An interface counts when its name holds a VPN marker and at least one address is usable;
// link-local (fe80::), loopback and empty addresses are not. The name alone does not suffice, nor
// does a private address on an ordinary interface.
TEST(VpnRule, InterfacesThatCount) {
  using platform::NetInterface;
  EXPECT_TRUE(vpnAmong({{"wg0", {"10.8.0.2"}}}));
  EXPECT_FALSE(vpnAmong({{"utun3", {"fe80::1c2b:3cff:fe4d:5e6f"}}}));
  EXPECT_FALSE(vpnAmong({{"Ethernet", {"192.168.1.10"}}}));
  EXPECT_FALSE(vpnAmong({{"tun0", {"127.0.0.1", ""}}}));
  // The marker may stand in the middle of the name, and one usable address is enough even when a
  // link-local one comes first.
  EXPECT_TRUE(vpnAmong({{"eth0", {"10.0.0.1"}}, {"my-ppp-link", {"fe80::1", "172.16.0.9"}}}));
  EXPECT_FALSE(vpnAmong({{"WG0", {"10.8.0.2"}}}));  // markers are case-sensitive
}

class WorkingDirCheck : public ::testing::Test {
 protected:
  test::TempDir home;
  // Creates the folder under the temporary home and returns its full path. The two flags leave out
  // the manifest or the src folder, so a case can lack exactly one of them.
  std::string component(const std::string& rel, bool manifest = true, bool src = true) {
    const auto dir = home.path() / rel;
    std::filesystem::create_directories(dir);
    if (manifest) home.write(rel + "/okteto.yml", "dev:\n");
    if (src) std::filesystem::create_directories(dir / "src");
    return dir.string();
  }
};

TEST_F(WorkingDirCheck, ThePathsOfAComponentFolder) {
  const std::string h = home.path().string();
  EXPECT_EQ(checkWorkingDir(component("vorlasdk/mssettings/dksettingsapi"), h), "");
  EXPECT_EQ(checkWorkingDir(component("vorlasdk/mssettings/dksettingsapi") + "/", h), "");
  EXPECT_EQ(checkWorkingDir(component("vorlasdk/mssettings"), h),
            "The path must be: " + h + "/vorlasdk/ms{microserviceName}/dk{dockerName}");
  // The name contains "ms", but not at its start.
  EXPECT_EQ(checkWorkingDir(component("vorlasdk/hotfix-mssettings/dksettingsapi"), h),
            "The microservice directory must start with 'ms'");
  EXPECT_EQ(checkWorkingDir(component("vorlasdk/mssettings/settingsapi"), h),
            "The container directory must start with 'dk'");
  EXPECT_EQ(checkWorkingDir(component("elsewhere/mssettings/dkapi"), h),
            "Directory does not start with " + h + "/vorlasdk");
  // The cases share one home, so each incomplete component gets a folder of its own; files left by
  // an earlier case would otherwise fill the gap.
  EXPECT_EQ(checkWorkingDir(component("vorlasdk/msa/dkb", false), h), "The okteto.yml file is missing");
  EXPECT_EQ(checkWorkingDir(component("vorlasdk/msa/dkc", true, false), h), "The src directory is missing");
  // Built without the manifest so that its name is free for a directory, which must not pass for
  // the file.
  const std::string asDir = component("vorlasdk/msa/dkd", false);
  std::filesystem::create_directories(asDir + "/okteto.yml");
  EXPECT_EQ(checkWorkingDir(asDir, h), "The okteto.yml file is missing");
}

TEST(ComponentChoice, TwelveComponentsSortByIdAsText) {
  Microservice ms;
  // More than ten components are needed to tell text order from number order: "10" and "11" come
  // before "2". The stop row's "-1" sorts first because '-' precedes the digits.
  for (int i = 0; i < 12; ++i) {
    Pod pod;
    pod.Docker = "dk" + std::to_string(i);
    ms.Pods.push_back(pod);
  }
  std::vector<std::string> ids;
  for (const auto& r : componentRows(ms)) ids.push_back(r.Id);
  EXPECT_EQ(ids, (std::vector<std::string>{"-1", "0", "1", "10", "11", "2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(componentRows(ms)[0].Docker, " --- Stop choosing containers --- ");
  // With no pods, the stop row is still offered.
  EXPECT_EQ(componentRows(Microservice{}).size(), 1u);
}

TEST(DeveloperFolders, OnlyPlainSegmentsAreFolderNames) {
  // Bytes 80 to 9F are fine inside a UTF-8 character, as in the euro sign, but refused below as
  // stray bytes or encoded C1 controls.
  for (const char* ok : {"mssettings", "dk-api_1.2", "a b", "caf\xc3\xa8", "\xe2\x82\xac-eur"})
    EXPECT_TRUE(plainSegment(ok)) << ok;
  // The explicit length keeps the NUL in the string; without it the text would end at "a", a valid
  // name. The split literals stop the hex escapes from swallowing the digits that follow.
  for (const std::string& bad : std::vector<std::string>{
           "", ".", "..", "../x", "a/b", "a\\b", std::string("a\0b", 3), "line\nfeed", "tab\there", "x\x1b]0;title\x07",
           "del\x7f", "c1\xc2\x9b" "31m", "stray\x9b" "31m", "cr\r"})
    EXPECT_FALSE(plainSegment(bad)) << testing::PrintToString(bad);
}

TEST(DeveloperBox, EveryFramedLineIsEightyColumns) {
  // Colours are blank at run time; the yellow strings take no column.
  const std::string box = test::stripAnsi(closingBox("/home/u/vorlasdk/mssettings/dkapi"));
  ASSERT_EQ(box.substr(0, 2), "\n\n");
  ASSERT_EQ(box.substr(box.size() - 3), "\n\n\n");
  std::vector<std::string> lines;
  // Starts after the two leading newlines and stops at the first empty line, so the trailing blank
  // lines are not collected.
  for (size_t start = 2, end; (end = box.find('\n', start)) != std::string::npos && end > start; start = end + 1)
    lines.push_back(box.substr(start, end - start));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[4], "*   Open folder /home/u/vorlasdk/mssettings/dkapi in your IDE             ");
  // 19 characters of text, 60 spaces and the closing star make 80.
  EXPECT_EQ(lines[6], "*   Run vorlasdk up" + std::string(60, ' ') + "*");
  // Index 4 is left out: that line carries the folder's path and has no closing star.
  for (size_t i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(lines[i].size(), 80u) << i;
}

TEST(MicroserviceDetails, ReplyMapping) {
  const auto ms = microserviceFromJson(R"({"nome":"mssettings","descrizione":"Settings","namespace":"ns",
    "virtualService":"vs","databasebEnable":"1","tipo":"ignored",
    "pod":[{"docker":"dkapi","gitRepo":"settings-api","descr":"API","workdir":"/app","tipo":"GO",
            "dockerfile":"go-dev","podBuild":{"Versione":"1.2","Tag":"t1","Sha":"sha256:1"},
            "service":[{"tipo":"http","port":"8080"},{"tipo":"grpc","port":9000}]},
           {"docker":"dkweb","gitRepo":"settings-web"}]})");
  ASSERT_TRUE(ms);
  EXPECT_EQ(ms->Nome, "mssettings");
  EXPECT_EQ(ms->Virtualservice, "vs");
  ASSERT_EQ(ms->Pods.size(), 2u);
  const Pod& api = ms->Pods[0];
  // Joined so that one comparison covers four fields; a swapped or missing one changes the text.
  EXPECT_EQ(api.Docker + api.GitRepo + api.Descr + api.Workdir, "dkapisettings-apiAPI/app");
  EXPECT_EQ(api.Tipo, "");  // technology and recipe are not part of the mapping
  EXPECT_EQ(api.Dockerfile, "");
  EXPECT_EQ(api.Build.Versione + api.Build.Tag + api.Build.Sha, "1.2t1sha256:1");
  ASSERT_EQ(api.Services.size(), 2u);
  // The port was a JSON number here and a string in the first service; both end up as text.
  EXPECT_EQ(api.Services[1].Port, "9000");
  EXPECT_EQ(ms->Pods[1].Build.Sha, "");  // no podBuild
  // Neither text that is not JSON nor JSON whose top level is an array yields a microservice.
  EXPECT_FALSE(microserviceFromJson("<html>"));
  EXPECT_FALSE(microserviceFromJson("[]"));
  // 1e999 is beyond the range of a double, and the rest of the reply must still be mapped.
  const auto huge = microserviceFromJson(R"({"nome":"mssettings","size":1e999,"pod":[{"docker":"dkapi"}]})");
  ASSERT_TRUE(huge) << "a member nobody needs changes nothing";
  EXPECT_EQ(huge->Pods.at(0).Docker, "dkapi");
}

}  // namespace
}  // namespace vorla::workstation
