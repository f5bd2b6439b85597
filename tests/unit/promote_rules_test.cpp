// The pure pieces of promote: the version list request and rows, the build
// detail text, the details panes, the version instance and pipeline codes.
#include <gtest/gtest.h>

#include <algorithm>

#include "choosers/docker_tag.h"
#include "console/select_view.h"
#include "jobs/promote.h"
#include "jobs/promote_version.h"
#include "support/console_capture.h"

using namespace vorla;
using namespace vorla::jobs;

namespace {

// Renders a list as the chooser would and strips the terminal codes, so the tests compare text
// only. One entry may itself contain line breaks.
std::vector<std::string> plainPane(const console::SelectList& list) {
  std::vector<std::string> lines;
  for (const auto& line : console::SelectView(list).render()) lines.push_back(test::stripAnsi(line));
  return lines;
}

}  // namespace

TEST(PromoteRules, VersionListBodyKeepsItsMemberOrder) {
  EXPECT_EQ(versionListBody("ALPHA", "STAGE1", "qa", "ALPHA-qa-keepup-mssettings", "T01"),
            R"({"Cluster":"ALPHA","ClusterOwner":"STAGE1","Enviro":"qa",)"
            R"("Istanza":"ALPHA-qa-keepup-mssettings","Tenant":"T01"})");
  // Outside text stays inside its JSON string.
  EXPECT_EQ(versionListBody("A\"}", "", "", "", ""),
            R"({"Cluster":"A\"}","ClusterOwner":"","Enviro":"","Istanza":"","Tenant":""})");
}

TEST(PromoteRules, BuildDetailHasOneBlockPerContainer) {
  // Captured to show that good input and an empty text both print nothing.
  test::ConsoleCapture console;
  // The member versione is present in the first container but is not shown.
  EXPECT_EQ(buildDetail(R"([{"docker":"api","masterDev":"1","releaseNote":"fix a","versione":"9"},)"
                        R"({"docker":"db","masterDev":"0","releaseNote":""}])"),
            "\nDocker: api\nMasterDev: 1\nReleaseNote: fix a\n"
            "\nDocker: db\nMasterDev: 0\nReleaseNote: \n");
  EXPECT_EQ(buildDetail(""), "");
  EXPECT_EQ(console.out(), "");
}

TEST(PromoteRules, BuildDetailThatDoesNotFitPrintsWhyAndKeepsWhatWasRead) {
  struct Case {
    const char* detail;
    const char* printed;  // start of the one printed line
    const char* kept;
  } cases[] = {
      {"[{\"docker\":", "the build detail could not be read: it is not JSON\n", ""},
      {R"({"docker":"api"})", "the build detail is not a list of containers\n", ""},
      {R"([{"docker":"api","masterDev":1},"x"])", "the build detail member \"masterDev\" is not a text\n",
       "\nDocker: api\nMasterDev: \nReleaseNote: \n"},
      {R"(["x",{"docker":"db"}])", "a container of the build detail is not an object\n",
       "\nDocker: db\nMasterDev: \nReleaseNote: \n"},
  };
  for (const auto& c : cases) {
    test::ConsoleCapture console;
    EXPECT_EQ(buildDetail(c.detail), c.kept) << c.detail;
    const std::string out = console.out();
    EXPECT_EQ(out.rfind(c.printed, 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  }
}

TEST(PromoteRules, VersionRowsReadWhatFits) {
  const auto rows = parseVersions(
      R"([{"version":"7","attivo":"1","tipo":"B","team":"K","tag":"v7","branch":"b","releaseNote":"n",)"
      R"("buildDetail":"","merged":"1","customSetting":"c","enviro":"qa"},{"version":8},"x"])");
  // Three elements give two rows. An object with a numeric version stays as a row with that field
  // empty, while an element that is no object is dropped.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Version, "7");
  EXPECT_EQ(rows[0].Enviro, "qa");
  EXPECT_EQ(rows[0].CustomSetting, "c");
  EXPECT_EQ(rows[1].Version, "");
  EXPECT_TRUE(parseVersions("not json").empty());
  // A single object is not taken as a list of one.
  EXPECT_TRUE(parseVersions(R"({"version":"7"})").empty());
}

TEST(PromoteRules, DeployDetailPane) {
  // The last value, the branch-like text, does not appear in the pane expected below.
  VersionModel v{"B", "21032302", "1", "\nDocker: api\nMasterDev: 1\nReleaseNote: r\n", "qa", "0",
                 "v1.2", "KEEPUP-sprint-12"};
  const auto lines = plainPane(versionSelectList({v}));
  const std::vector<std::string> expected = {
      "Select Microservice (POD) Version",
      lines[1],  // the help line
      "* 21032302",
      "--------- Deploy Detail ----------",
      "Version:\t21032302",
      "Environment:\tqa",
      "Type:\tB",
      "Working:\t1",
      "Tag:    v1.2",
      "Merged:    0",
      "Tag:    v1.2",
      "Detail:\t\nDocker: api\nMasterDev: 1\nReleaseNote: r\n"};
  EXPECT_EQ(lines, expected);
  // These settings do not show in the rendered lines, so they are checked on the list itself.
  const auto list = versionSelectList({v});
  EXPECT_EQ(list.pageSize, 5u);
  EXPECT_FALSE(list.searchable);
  EXPECT_EQ(list.chosenCaption, "Version:");
}

TEST(PromoteRules, TagPaneShowsTheReleaseNoteBelowItsCaption) {
  pb::tagListDockerReply reply;
  auto* t = reply.add_taglistdetails();
  t->set_name("v1.2.0");
  t->set_build("21032302");
  t->set_sprint("S12");
  t->set_releasenote("fixes");
  const auto lines = plainPane(choosers::tagSelectList(reply));
  // Caption, help line and the one choice come first, then four pane lines. The size is asserted
  // because the lines are indexed next.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "--------- Choose Tag ----------");
  EXPECT_EQ(lines[4], "Version:\t21032302");
  EXPECT_EQ(lines[5], "Sprint:\tS12");
  // Caption and note are one entry with a line break inside, which is why the count above is
  // seven.
  EXPECT_EQ(lines[6], "Release Note:\nfixes");
}

TEST(PromoteRules, VersionInstanceLowersOnlyTheTeamAndEndsWithTheInstanceName) {
  Cluster cluster;
  cluster.Nome = "ALPHA";
  EnviroStruc env;
  env.CodiceEnv = "QA";
  Istanza micro;
  micro.Nome = "MsSettings-1";
  // Set to a value different from Nome, so that using the wrong one of the two would show.
  micro.Microserv = "msSettings";
  // KeepUp becomes keepup, while the cluster, the stage and the instance name keep their capitals.
  EXPECT_EQ(versionInstance(cluster, env, "KeepUp", micro), "ALPHA-QA-keepup-MsSettings-1");
}

TEST(PromoteRules, PipelineCodeOfStagesWithoutAQuestion) {
  EXPECT_EQ(fixedPipelineCode("qa"), "DEP");
  EXPECT_EQ(fixedPipelineCode("int"), "BDEP");
  // An empty code means the stage has no fixed answer. The match is case-sensitive, so "QA" has
  // none although "qa" does.
  EXPECT_EQ(fixedPipelineCode("demo"), "");
  EXPECT_EQ(fixedPipelineCode("QA"), "");
}

TEST(PromoteRules, MasterBuildWarning) {
  EXPECT_EQ(masterBuildWarning(),
            "\n   !!! Warning ****************************************\n\n"
            "   YOU WILL SEE THE PROMOTED TO MASTER BUILD ONLY\n\n"
            "   ************************************************ !!!\n\n");
}
