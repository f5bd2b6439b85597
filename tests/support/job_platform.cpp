#include "support/job_platform.h"

namespace vorla::test {

JobPlatform::JobPlatform() : rest_(cert_) {}

void JobPlatform::start(const std::string& env) {
  const auto answer = [](const CannedReply& canned) {
    return [&canned](const httplib::Request&, httplib::Response& res) {
      res.status = canned.status;
      res.set_content(canned.body, "application/json");
    };
  };
  rest_.post("/api/v4/devops/promoteVersionList", answer(versions));
  rest_.post("/api/v4/devops/setJob", answer(job));
  rest_.post(R"(/bot[^/]*/sendMessage)", answer(chat));
  rest_.start();
  devops.start();
  env_.homeIn(home_.path());
  env_.set("Host", rest_.baseUrl());
  env_.set("Env", env);
  env_.set("VORLA_CA_BUNDLE", home_.write("ca.pem", cert_.pem()).string());
  env_.set("VORLA_TELEGRAM_API", rest_.baseUrl());
}

std::vector<RecordedRequest> JobPlatform::restRequests(const std::string& path) const {
  std::vector<RecordedRequest> found;
  for (const auto& r : rest_.requests())
    if (r.path == path) found.push_back(r);
  return found;
}

std::vector<RecordedRequest> JobPlatform::chatRequests() const {
  std::vector<RecordedRequest> found;
  for (const auto& r : rest_.requests())
    if (r.path.find("/sendMessage") != std::string::npos) found.push_back(r);
  return found;
}

}  // namespace vorla::test
