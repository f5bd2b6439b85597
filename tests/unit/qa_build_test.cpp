// The QA build table and the records read from the QA tags and the market
// place lookup.
#include <gtest/gtest.h>

#include "jobs/market_place.h"
#include "jobs/qa_build.h"

using namespace vorla::jobs;

namespace {

// Fills just the members the table prints as its columns; the rest keep their defaults.
DeployDetail container(std::string docker, std::string versione, std::string tag) {
  DeployDetail d;
  d.Docker = std::move(docker);
  d.Versione = std::move(versione);
  d.Tag = std::move(tag);
  return d;
}

// Widths count characters over the whole column, and the last column is padded too. "settingsapi"
// has 11 characters, so the first column is 12 wide and "ui" gets ten blanks. An all-empty tag
// column still takes its one blank, and "càffè" counts as 5 although it is 7 bytes in UTF-8.
TEST(BuildDetailsTable, EveryColumnIsItsWidestCellPlusOneBlank) {
  struct Case {
    const char* name;
    std::vector<DeployDetail> containers;
    std::string table;
  };
  const Case cases[] = {
      {"settingsapi and ui",
       {container("settingsapi", "1.10", "v1.10.0"), container("ui", "2", "v2")},
       "settingsapi 1.10 v1.10.0 \n"
       "ui          2    v2      \n"},
      {"empty tag column",
       {container("api", "1", ""), container("db", "22", "")},
       "api 1   \n"
       "db  22  \n"},
      {"non-ASCII name counted in characters",
       {container("càffè", "1", "t"), container("api", "1", "t")},
       "càffè 1 t \n"
       "api   1 t \n"},
      {"no containers", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(buildDetailsTable(c.containers), c.table) << c.name;
}

// Unknown members such as "extra" are skipped, even when null. An empty list is a valid result,
// distinct from the nullopt that a refused tag gives.
TEST(ParseDeployDetails, ReadsOnlyListsOfContainerRecords) {
  std::string problem;
  const auto read = parseDeployDetails(
      R"([{"docker":"api","versione":"1","tag":"v1","sha":"abc","versioneMs":"9","extra":null}])", problem);
  // ASSERT rather than EXPECT, since the lines below dereference the optional and index its first
  // element.
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ((*read)[0].Docker, "api");
  EXPECT_EQ((*read)[0].Sha, "abc");
  EXPECT_EQ((*read)[0].VersioneMS, "9");
  EXPECT_TRUE(parseDeployDetails("[]", problem).has_value());

  const std::pair<const char*, const char*> refused[] = {
      {"not json", "the QA tag could not be read: it is not JSON"},
      {"{}", "the QA tag is not a list of containers"},
      {"[1]", "a container of the QA tag is not an object"},
      {R"([{"docker":"api","versione":2}])", "the QA tag member \"versione\" is not a text"},
  };
  for (const auto& [tag, reason] : refused) {
    // Cleared so that a reason left by the previous case cannot satisfy the search below.
    problem.clear();
    EXPECT_FALSE(parseDeployDetails(tag, problem).has_value()) << tag;
    EXPECT_NE(problem.find(reason), std::string::npos) << tag << ": " << problem;
  }
}

// Numbers must fit 32 bits: 4294967296 is 2^32, which a plain narrowing would turn into 0, so it
// has to be refused instead.
TEST(DecodeMarketPlace, ReadsTheRecordAndNeverQuotesTheBody) {
  const auto mp = decodeMarketPlace(
      R"({"cluster":"ALPHA","customer":"Vorla","profile":2,"profileDescr":"market","ambiente":3,)"
      R"("tenant":"MKT","clusterToken":"tok","clusterProjectID":"proj","unknown":[1]})");
  ASSERT_TRUE(mp.ok()) << mp.error();
  EXPECT_EQ(mp.value().Cluster, "ALPHA");
  EXPECT_EQ(mp.value().Profile, 2);
  EXPECT_EQ(mp.value().Ambiente, 3);
  EXPECT_EQ(mp.value().ClusterToken, "tok");
  EXPECT_EQ(mp.value().ClusterProjectID, "proj");

  // Most of these bodies carry the token text, one of them cut off inside the string, so a message
  // that quoted its input would show up in the last check of the loop.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"clusterToken":"secret-tok)", "the reply is not JSON"},
      {"", "the reply is not JSON"},
      {R"(["secret-tok"])", "the reply is not a market place record"},
      {R"({"clusterToken":"secret-tok","profile":"one"})", "\"profile\" is not a 32-bit integer"},
      {R"({"clusterToken":"secret-tok","profile":4294967296})", "\"profile\" is not a 32-bit integer"},
      {R"({"clusterToken":7})", "\"clusterToken\" is not a text"},
  };
  for (const auto& [body, reason] : refused) {
    const auto bad = decodeMarketPlace(body);
    // The error text is read only once the result is known to have failed.
    ASSERT_FALSE(bad.ok()) << body;
    EXPECT_NE(bad.error().find(reason), std::string::npos) << body << ": " << bad.error();
    EXPECT_EQ(bad.error().find("secret-tok"), std::string::npos) << bad.error();
  }
}

}  // namespace
