// The sprintOperations command in-process against the platform simulator: the
// request it sends, the blocks it shows and how a failing stream ends.
#include <gtest/gtest.h>

#include <optional>

#include "devops/grpc_client.h"
#include "devops_ops/block_protocol.h"
#include "devops_ops/sprint_ops.h"
#include "support/console_capture.h"
#include "support/job_platform.h"
#include "support/signed_in_session.h"
#include "support/terminal_text.h"

using namespace vorla;
using nlohmann::json;
using test::JobPlatform;

namespace {

// Drives SprintOps inside the test process against a JobPlatform that is given kLines to stream,
// in some tests with a fault on top. Each test builds the platform before it calls run(), which
// types the answer to the question and returns the console text and exit status in a SoRun. The
// requests are read back from the platform, so a test can compare what was sent with what was
// shown.
LoginRes session() {
  LoginRes s = test::signedInSession({.team = "KEEPUP",
                                      .group = "core",
                                      .stage = "",
                                      .login = "anna@vorla.test",
                                      .email = "anna@vorla.test",
                                      .tenants = {{"T07", "1", "Tenant seven"}, {"T08", "0", "Tenant eight"}}});
  // These seven values differ from one another, so two fields swapped on the way into the request
  // would show in the comparison.
  s.TelegramKey = "tg-key";
  s.TelegramID = "-100";
  s.ApiHostGit = "https://git.test/api";
  s.UrlGit = "https://git.test";
  s.UserGit = "anna";
  s.TokenGit = "git-token";
  s.ProjectGit = "KEEP";
  return s;
}

// What lies between the start and stop markers is expected on screen, so cloning and cleanup must
// not appear. The text after the end marker says failed, yet the run still counts as finished.
const json kLines = {"cloning", "_##START##_ creating branch", "branch S11 created", "_##STOP##_",
                     "cleanup", "_##ENDJOB##_ failed: nothing"};
const std::string kQuestion = "Are you sure to proceed [y/N]: ";

struct SoRun {
  std::string out, err;
  std::optional<int> status;
};

SoRun run(const std::string& answer) {
  test::ConsoleCapture console(answer);
  SoRun r;
  r.status = test::exitStatusOf([] { SprintOps(session(), false); });
  r.out = console.out();
  r.err = console.err();
  return r;
}

// The log line without its time stamp.
std::string logged(const std::string& err) {
  // A stamp length of 0 means none was recognised, which fails the test.
  const size_t stamp = test::logStampLength(err);
  EXPECT_NE(stamp, 0u) << err;
  return err.substr(stamp);
}

}  // namespace

TEST(SprintOps, SendsTheSessionAndShowsTheBlocks) {
  JobPlatform platform(json{{"sprintOps", kLines}});
  const SoRun r = run("y\r");
  EXPECT_EQ(r.status, std::nullopt);
  EXPECT_EQ(r.out.substr(0, 48), "\nYou ar going to generate the new Sprint Branch\n");
  // Stops here when the question is missing: npos plus the question's length would wrap round to a
  // small offset, and the next check would compare the wrong text.
  ASSERT_NE(r.out.find(kQuestion), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.find(kQuestion) + kQuestion.size()),
            "y\n +  creating branch\nbranch S11 created\n\n" + devops_ops::finishedBoxText() +
                "\nAll tasks completed.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(platform.grpc("SprintOpsStart"),
            (std::vector<json>{{{"team", "KEEPUP"}, {"operation", "startMs"}, {"token", "sess-token"},
                               {"gruppo", "core"}, {"email", "anna@vorla.test"}, {"tenant", "T07"},
                               {"telegramKey", "tg-key"}, {"TelegramID", "-100"},
                               {"apiHostGit", "https://git.test/api"}, {"urlGit", "https://git.test"},
                               {"userGit", "anna"}, {"tokenGit", "git-token"}, {"projectGit", "KEEP"}}}));
}

TEST(SprintOps, RefusalSendsNothing) {
  JobPlatform platform(json{{"sprintOps", kLines}});
  const SoRun r = run("n\r");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(r.out.find(kQuestion) + kQuestion.size()), "n\n\nBye\n\n");
  EXPECT_TRUE(platform.grpc("SprintOpsStart").empty());
}

TEST(SprintOps, ABrokenStreamIsAFailedReceive) {
  // Status 14 is gRPC's Unavailable, so a cut stream and a reported status must end in the same
  // message.
  for (const std::vector<std::string>& faults :
       {std::vector<std::string>{"--break-stream", "SprintOpsStart=4"},
        std::vector<std::string>{"--fail-grpc", "SprintOpsStart=14:stream broken"}}) {
    JobPlatform platform(json{{"sprintOps", kLines}}, faults);
    const SoRun r = run("y\r");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(logged(r.err),
              "error receiving streaming message: rpc error: code = Unavailable desc = stream broken\n");
    EXPECT_EQ(r.out.find("All tasks completed"), std::string::npos);
    EXPECT_EQ(r.out.find("rpc error"), std::string::npos);
  }
}

TEST(SprintOps, AServerThatNeverAnswersIsAFailedOpen) {
  JobPlatform platform(json{{"sprintOps", kLines}});
  GrpcClientInst.GrpcClient = devops::openChannel("127.0.0.1:1");
  const SoRun r = run("y\r");
  EXPECT_EQ(r.status, 1);
  const size_t error = r.out.find("\nrpc error: code = Unavailable desc = ");
  ASSERT_NE(error, std::string::npos) << r.out;
  // The description comes from the transport, so it is taken from the output, not spelled out.
  // Skipping the leading line end and dropping the last one gives size - error - 2: for
  // "ab\nrpc\n" that is 7 - 2 - 2 = 3, "rpc".
  const std::string text = r.out.substr(error + 1, r.out.size() - error - 2);
  EXPECT_EQ(logged(r.err), "error streaming RPC: " + text + "\n");
}
