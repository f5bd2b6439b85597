// The simulator against the program's own devops client: unary calls, the two
// stream kinds, injected faults, and the REST API over verified HTTPS.
#include <gtest/gtest.h>
#include <httplib.h>

#include "devops/grpc_client.h"
#include "support/sim_process.h"

namespace {
using nlohmann::json;
using vorla::GrpcClientInst;
using vorla::test::SimOptions;
using vorla::test::SimProcess;

// Points the client that the whole program shares at this simulator. The calls below take no
// channel of their own, so this has to run before them, and again when a test starts a second
// simulator, or they would still reach the first.
void connectTo(const SimProcess& sim) { GrpcClientInst.GrpcClient = vorla::devops::openChannel(sim.grpcTarget()); }

TEST(PlatformSim, ServesUnaryCallsFromItsDataAndRecordsThem) {
  SimProcess sim(SimOptions(SimProcess::sampleData()));
  connectTo(sim);
  pb::getClusterListRequest req;
  req.set_token("tok-mario-0001");
  pb::getClusterListReply rep;
  ASSERT_TRUE(vorla::devops::call(&pb::qzToolService::Stub::ClusterList, req, rep).ok());
  ASSERT_EQ(rep.clusters_size(), 2);
  EXPECT_EQ(rep.clusters(0).clusterdescr(), "Development cluster");
  EXPECT_EQ(rep.clusters(1).ambiente(), 2);

  auto recorded = sim.grpcRequests("ClusterList");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0], (json{{"token", "tok-mario-0001"}}));
}

TEST(PlatformSim, StreamsEndNormallyOrBreakOnRequest) {
  SimProcess whole(SimOptions(SimProcess::sampleData()));
  connectTo(whole);
  std::vector<std::string> lines;
  auto status = vorla::devops::readStream<pb::getSprintOpsStartRequest, pb::getSprintOpsStartReply>(
      &pb::qzToolStreamService::Stub::SprintOpsStart, {},
      [&](const pb::getSprintOpsStartReply& r) { lines.push_back(r.log()); });
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(lines.size(), 5u);

  SimProcess broken(SimOptions(SimProcess::sampleData(), {"--break-stream", "SprintOpsStart=2"}));
  connectTo(broken);
  // Both callbacks append to the same vector. Without the clear, the second count would be 5 + 2 =
  // 7 instead of the 2 messages that get through before the break.
  lines.clear();
  status = vorla::devops::readStream<pb::getSprintOpsStartRequest, pb::getSprintOpsStartReply>(
      &pb::qzToolStreamService::Stub::SprintOpsStart, {},
      [&](const pb::getSprintOpsStartReply& r) { lines.push_back(r.log()); });
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(vorla::devops::errorText(status), "rpc error: code = Unavailable desc = stream broken");
}

TEST(PlatformSim, HeldPodLogEndsWhenAKillArrivesOnASecondStream) {
  json data = SimProcess::sampleData();
  data["podLogHold"] = true;
  // The braces matter: with parentheses, SimOptions(data) would be read as a parameter named data,
  // and the line would declare a function.
  SimProcess sim{SimOptions(data)};
  connectTo(sim);
  auto log = vorla::devops::openPodLog();
  pb::podLogStreamRequest ask;
  ask.set_docker("settings-api");
  ASSERT_TRUE(log->stream->Write(ask));
  pb::podLogStreamResponse piece;
  std::string text;
  // The count is tested before Read, so no third Read is issued here. With the log held open it
  // would block, because the kill is sent further down on this same thread.
  for (int i = 0; i < 2 && log->stream->Read(&piece); ++i) text += piece.log();
  EXPECT_EQ(text, "starting settings-api\nlistening on :8080\n");

  auto killer = vorla::devops::openPodLog();
  pb::podLogStreamRequest kill;
  kill.set_kill("kill");
  ASSERT_TRUE(killer->stream->Write(kill));
  killer->stream->WritesDone();
  EXPECT_TRUE(killer->stream->Finish().ok());
  EXPECT_FALSE(log->stream->Read(&piece));
  EXPECT_TRUE(log->stream->Finish().ok());
  auto recorded = sim.grpcRequests("PodLog");
  ASSERT_EQ(recorded.size(), 2u);
  // The log request was written and answered before the kill stream was opened, so the kill is the
  // second entry.
  EXPECT_EQ(recorded[1], (json{{"kill", "kill"}}));
}

TEST(PlatformSim, ReturnsTheStatusAskedForAndRefusesLogins) {
  SimProcess sim(SimOptions(SimProcess::sampleData(), {"--fail-grpc", "EnvironList=7:no way", "--refuse-login"}));
  connectTo(sim);
  pb::getEnvironListReply envs;
  // The fault is given as method=code:message, so 7:no way comes back as gRPC code 7,
  // PermissionDenied, with that text.
  auto status = vorla::devops::call(&pb::qzToolService::Stub::EnvironList, pb::getEnvironListRequest{}, envs);
  EXPECT_EQ(vorla::devops::errorText(status), "rpc error: code = PermissionDenied desc = no way");

  pb::getLoginRequest login;
  login.set_login("mario.rossi@vorla.test");
  login.set_password("try-me");
  pb::getLoginReply reply;
  // A refused login is still a successful call: the refusal travels in the reply's err field, so
  // the status has to be ok.
  ASSERT_TRUE(vorla::devops::call(&pb::qzToolService::Stub::Login, login, reply).ok());
  EXPECT_EQ(reply.err(), "-1");
  EXPECT_EQ(sim.grpcRequests("Login").at(0)["password"], "***");
}

TEST(PlatformSim, RestApiOverVerifiedHttpsRecordsHeadersAndBody) {
  SimProcess sim(SimOptions(SimProcess::sampleData(), {"--fail-rest", "/api/v4/devops/setRBAC=500"}));
  httplib::Client client(sim.httpsUrl());
  // Verification passes only because the simulator's certificate is named as the CA; the last
  // client of this test leaves it out and gets no response.
  client.set_ca_cert_path(sim.certFile().c_str());
  client.enable_server_certificate_verification(true);
  httplib::Headers headers{{"Authorization", "Bearer tok-mario-0001"}, {"User", "mario.rossi@vorla.test"}};
  auto res = client.Post("/api/v4/devops/setJob", headers, R"({"pipeCode":"DEP"})", "application/json");
  // The result is false when no response arrived at all. An HTTP error such as 401 still counts as
  // a response, hence the separate status checks.
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(res->body), (json{{"error", "No Error message"}}));

  auto refused = client.Post("/api/v4/devops/setJob", R"({})", "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  auto failing = client.Post("/api/v4/devops/setRBAC", headers, "{}", "application/json");
  ASSERT_TRUE(failing);
  EXPECT_EQ(failing->status, 500);

  auto recorded = sim.requests();
  // Refused and failed requests are recorded too, so the answers 200, 401 and 500 make three
  // entries.
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0]["path"], "/api/v4/devops/setJob");
  EXPECT_EQ(recorded[0]["headers"]["User"], "mario.rossi@vorla.test");
  EXPECT_EQ(recorded[0]["body"], R"({"pipeCode":"DEP"})");

  httplib::Client untrusting(sim.httpsUrl());
  untrusting.enable_server_certificate_verification(true);
  EXPECT_FALSE(untrusting.Get("/api/v4/devops/getMarketPlaceClusterDetails"));
}

}  // namespace
