#pragma once
// The platform around a job command in an in-process test: the fake devops
// server, one loopback HTTPS server standing in for the REST API (version
// list, job endpoint) and the chat service, a throw-away home, and the
// environment that points the program at them. Replies are set before start().
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/env_override.h"
#include "support/fake_devops.h"
#include "support/https_test_server.h"
#include "support/test_tls.h"

namespace vorla::test {

struct CannedReply {
  int status = 200;
  std::string body;
};

class JobPlatform {
 public:
  JobPlatform();
  JobPlatform(const JobPlatform&) = delete;
  JobPlatform& operator=(const JobPlatform&) = delete;

  FakeDevops devops;
  CannedReply versions{200, "[]"};
  CannedReply job{200, R"({"error":"No Error message"})"};
  CannedReply chat{200, R"({"ok":true,"result":{"message_id":1,"text":"sent"}})"};

  // Starts both servers and sets HOME, Host, Env, the CA bundle and the chat address.
  void start(const std::string& env = "int");

  std::vector<RecordedRequest> restRequests(const std::string& path) const;
  std::vector<RecordedRequest> chatRequests() const;

 private:
  TempDir home_;
  EnvOverride env_;
  SelfSignedCertificate cert_;
  HttpsTestServer rest_;
};

}  // namespace vorla::test
