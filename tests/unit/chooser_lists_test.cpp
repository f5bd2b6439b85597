// The shape of every shared chooser's list: label, page size, search, chosen
// caption and value, shown field, search key and details pane of one row.
#include <gtest/gtest.h>

#include "choosers/cluster_environ.h"
#include "choosers/docker_tag.h"
#include "choosers/micro_chooser.h"
#include "console/select_view.h"
#include "support/console_capture.h"

using namespace vorla;

namespace {

// One test parameter: a list as a chooser builds it, next to the values expected of it.
struct ListShape {
  const char* name;
  console::SelectList list;
  std::string label;
  size_t pageSize;
  bool searchable;
  std::string caption;
  std::string shown, searchKey, chosenValue;  // of the last row
  std::vector<std::string> pane;              // details pane of the last row, plain
};

// gtest finds this by argument lookup and prints the name for a failing case instead of the bytes
// of the struct.
void PrintTo(const ListShape& c, std::ostream* os) { *os << c.name; }

// Code and description differ, so the expected "Alpha cluster" shows that the description fills
// the row.
console::SelectList clusters() {
  pb::getClusterListReply reply;
  auto* c = reply.add_clusters();
  c->set_cluster("ALPHA");
  c->set_clusterdescr("Alpha cluster");
  return choosers::clusterSelectList(reply);
}

// The code qa must not appear: the row is built from the description alone.
console::SelectList environments() {
  pb::getEnvironListReply reply;
  auto* e = reply.add_environlists();
  e->set_codiceenv("qa");
  e->set_descenv("Quality");
  return choosers::environSelectList(reply);
}

// Three distinct texts tell the sources apart: nome becomes the search key, microserv the shown
// and chosen text, and descr appears in the pane.
console::SelectList microservices() {
  pb::getMicroserviceListReply reply;
  auto* m = reply.add_microservices();
  m->set_nome("mssettings");
  m->set_microserv("Settings");
  m->set_descr("The settings");
  return choosers::microSelectList(reply);
}

// With true the stop row comes first, so the docker is the last row, the one the shape test looks
// at. The git repository is filled in but has no line in the expected pane.
console::SelectList dockers() {
  pb::getDockerListReply reply;
  auto* d = reply.add_dockers();
  d->set_nome("api");
  d->set_descrizione("The API");
  d->set_gitrepo("git@host:api");
  return choosers::dockerSelectList(reply, true);
}

// The name serves as shown text, key and value, while the pane's "Version:" line carries the
// build.
console::SelectList tags() {
  pb::tagListDockerReply reply;
  auto* t = reply.add_taglistdetails();
  t->set_name("v1.2.0");
  t->set_build("21032302");
  t->set_sprint("S12");
  t->set_releasenote("fixes");
  return choosers::tagSelectList(reply);
}

// The details pane of the active row as plain lines (label, help, rows skipped).
std::vector<std::string> paneOf(const console::SelectList& list, size_t row) {
  // The view starts on the first row, so reaching row n takes n presses of Down.
  console::SelectView view(list);
  for (size_t i = 0; i < row; ++i) view.press({console::KeyKind::Down});
  const auto lines = view.render();
  std::vector<std::string> pane;
  // The view draws at most one page of rows. Two docker rows with a page size of 8 put the pane's
  // first line at index 4.
  for (size_t i = 2 + std::min(list.rows.size(), list.pageSize); i < lines.size(); ++i)
    pane.push_back(test::stripAnsi(lines[i]));
  return pane;
}

class ChooserListTest : public ::testing::TestWithParam<ListShape> {};

TEST_P(ChooserListTest, HasItsShape) {
  const ListShape& c = GetParam();
  EXPECT_EQ(c.list.label, c.label);
  EXPECT_EQ(c.list.pageSize, c.pageSize);
  EXPECT_EQ(c.list.searchable, c.searchable);
  EXPECT_EQ(c.list.chosenCaption, c.caption);
  // An empty list must stop the test here, because size() - 1 would wrap around in the next line.
  ASSERT_FALSE(c.list.rows.empty());
  const size_t last = c.list.rows.size() - 1;
  const console::SelectRow& row = c.list.rows[last];
  EXPECT_EQ(row.shown, c.shown);
  EXPECT_EQ(row.searchKey, c.searchKey);
  EXPECT_EQ(row.chosenValue, c.chosenValue);
  EXPECT_EQ(paneOf(c.list, last), c.pane);
}

// The lists are built when gtest registers the tests, before a test body runs. An empty pane
// expects no details at all, as for clusters and environments. The lambda supplies the test name
// suffixes, which must be unique.
INSTANTIATE_TEST_SUITE_P(
    Choosers, ChooserListTest,
    ::testing::Values(
        ListShape{"Cluster", clusters(), "Choose a cluster", 5, false, "ClusterDescr:",
                  "Alpha cluster", "Alpha cluster", "Alpha cluster", {}},
        ListShape{"Environment", environments(), "Choose an Environment", 5, false, "Environment:",
                  "Quality", "Quality", "Quality", {}},
        ListShape{"Microservice", microservices(), "Choose a Microservice", 8, true, "Microservice:",
                  "Settings", "mssettings", "Settings",
                  {"--------- Microservice ----------", "Nome:\tmssettings", "Microserv:\tSettings",
                   "Description:\tThe settings"}},
        // The stop row leads; the docker row shows its name and is chosen by
        // its description.
        ListShape{"Docker", dockers(), "Choose a docker", 8, true, "Docker:", "api", "api", "The API",
                  {"--------- Docker ----------", "Name:\tapi", "Description:\tThe API"}},
        ListShape{"Tag", tags(), "Choose a Tag", 8, true, "Name:", "v1.2.0", "v1.2.0", "v1.2.0",
                  {"--------- Choose Tag ----------", "Version:\t21032302", "Sprint:\tS12",
                   "Release Note:\nfixes"}}),
    [](const auto& param) { return std::string(param.param.name); });

// The same reply is turned into a list twice, so the extra row can come only from the flag.
TEST(ChooserLists, StopRowOnlyWithSeveralDockers) {
  pb::getDockerListReply reply;
  reply.add_dockers()->set_nome("api");
  const auto multi = choosers::dockerSelectList(reply, true);
  ASSERT_EQ(multi.rows.size(), 2u);
  EXPECT_EQ(multi.rows[0].shown, " --- Stop Choosing Dockers --- ");
  EXPECT_EQ(choosers::dockerSelectList(reply, false).rows.size(), 1u);
}

}  // namespace
