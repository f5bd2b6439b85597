/*
 * Plays the unary devops calls from the data held in SimState. Each call first goes through
 * receive, which records it and may hand back a fault status that ends it there. The method then
 * picks its rows, in many cases through listFor, wraps them under the reply's field name and lets
 * replyFromJson fill the protobuf message. EnvironmentStatus differs: it writes its reply directly
 * and keeps run-time lock states in toggled_, guarded by locksMutex_.
 */
#include "devops_service.h"

#include <google/protobuf/util/json_util.h>

namespace sim {
namespace {
const std::string kService = "/pb.qzToolService/";
}

// Goes through JSON text, so protobuf's own parser checks the data: unknown keys are skipped,
// while a value that does not fit its field ends the call with INTERNAL and a "sim data: "
// message.
grpc::Status replyFromJson(const json& value, google::protobuf::Message* reply) {
  google::protobuf::util::JsonParseOptions options;
  options.ignore_unknown_fields = true;
  auto status = google::protobuf::util::JsonStringToMessage(value.dump(), reply, options);
  if (!status.ok()) return grpc::Status(grpc::StatusCode::INTERNAL, "sim data: " + status.ToString());
  return grpc::Status::OK;
}

// Recording comes before the fault lookup, so a call that is made to fail still appears in the
// log. The log gets the full name, such as "/pb.qzToolService/Login", while faults are looked up
// by the bare "Login".
std::optional<grpc::Status> QzToolService::receive(const std::string& method,
                                                   const google::protobuf::Message& request) {
  state_.recordGrpc(kService + method, request);
  return state_.grpcFault(method);
}

// A plain array serves every lookup. In an object the exact key wins over "*", and with neither
// the list is empty: {"a": [1], "*": [2]} gives [1] for "a" and [2] for "b".
json QzToolService::listFor(const std::string& key, const std::string& lookup) const {
  json table = state_.get(key, json::object());
  if (table.is_array()) return table;
  if (table.contains(lookup)) return table[lookup];
  if (table.contains("*")) return table["*"];
  return json::array();
}

grpc::Status QzToolService::Login(grpc::ServerContext*, const pb::getLoginRequest* req, pb::getLoginReply* rep) {
  if (auto fault = receive("Login", *req)) return *fault;
  json refused = state_.get("loginRefused", json{{"err", "-1"}, {"desc", "Invalid username or password"}});
  const json users = state_.get("users", json::array());
  // Points into the local users, which must therefore stay alive and unchanged until the reply is
  // built.
  const json* user = nullptr;
  // The loop runs to the end, so when several rows match, the last one is used.
  for (const auto& u : users) {
    // A request with a token is matched on the token alone, even if it also carries a login and
    // password. An empty login matches nobody, so a blank request cannot pick up a row that leaves
    // these fields out.
    bool byToken = !req->token().empty() && u.value("token", "") == req->token();
    bool byPassword = req->token().empty() && u.value("login", "") == req->login() &&
                      u.value("password", "") == req->password() && !req->login().empty();
    if (byToken || byPassword) user = &u;
  }
  // An unknown user and a row marked "refuse" get the same answer. The refusal travels in the
  // reply's fields, by default err "-1", and not as a gRPC error.
  if (!user || user->value("refuse", false)) return replyFromJson(refused, rep);

  json reply = user->value("reply", json::object());
  // An "err" in the row's own "reply" is kept, otherwise it becomes "0". Login, token and tenants
  // are overwritten from the row, whatever "reply" holds for them.
  reply["err"] = reply.value("err", "0");
  reply["login"] = user->value("login", "");
  reply["token"] = user->value("token", "");
  if (!reply.contains("version")) reply["version"] = state_.get("version", "25050902");
  reply["tenants"] = user->value("tenants", json::array());
  // A login for a chosen tenant answers with that tenant only (unless the user
  // is marked to list every tenant again, as a faulty server would).
  if (!req->tenant().empty() && !user->value("relistsTenants", false)) {
    json chosen = json::array();
    for (const auto& t : reply["tenants"]) {
      if (t.value("tenant", "") == req->tenant()) chosen.push_back(t);
    }
    reply["tenants"] = chosen;
  }
  return replyFromJson(reply, rep);
}

grpc::Status QzToolService::ClusterList(grpc::ServerContext*, const pb::getClusterListRequest* req,
                                        pb::getClusterListReply* rep) {
  if (auto fault = receive("ClusterList", *req)) return *fault;
  return replyFromJson({{"clusters", state_.get("clusters", json::array())}}, rep);
}

grpc::Status QzToolService::MicroserviceList(grpc::ServerContext*, const pb::getMicroserviceListRequest* req,
                                             pb::getMicroserviceListReply* rep) {
  if (auto fault = receive("MicroserviceList", *req)) return *fault;
  // A list of its own for a token (another cluster's) or for apps, else by action.
  const json table = state_.get("microservices", json::object());
  // The later assignments win: a list for the token beats "refapp", which beats the action. With
  // "token:t2" in the table, a request with token t2 gets that list even when swrefapp is set.
  std::string key = req->swaction();
  if (table.is_object() && req->swrefapp() && table.contains("refapp")) key = "refapp";
  if (table.is_object() && table.contains("token:" + req->token())) key = "token:" + req->token();
  return replyFromJson({{"microservices", listFor("microservices", key)}}, rep);
}

grpc::Status QzToolService::CurrentSprintBranch(grpc::ServerContext*, const pb::getCurrentSprintBranchRequest* req,
                                                pb::getCurrentSprintBranchReply* rep) {
  if (auto fault = receive("CurrentSprintBranch", *req)) return *fault;
  json table = state_.get("sprintBranches", json::object());
  // A group without a row of its own falls back to "*", and then to an empty object, which sets no
  // field of the reply.
  json row = table.contains(req->gruppo()) ? table[req->gruppo()] : table.value("*", json::object());
  return replyFromJson(row, rep);
}

grpc::Status QzToolService::EnvironList(grpc::ServerContext*, const pb::getEnvironListRequest* req,
                                        pb::getEnvironListReply* rep) {
  if (auto fault = receive("EnvironList", *req)) return *fault;
  return replyFromJson({{"environLists", listFor("environments", req->cluster())}}, rep);
}

grpc::Status QzToolService::DockerList(grpc::ServerContext*, const pb::getDockerListRequest* req,
                                       pb::getDockerListReply* rep) {
  if (auto fault = receive("DockerList", *req)) return *fault;
  return replyFromJson({{"Dockers", listFor("dockers", req->microservice())}}, rep);
}

grpc::Status QzToolService::TagListDocker(grpc::ServerContext*, const pb::tagListDockerRequest* req,
                                          pb::tagListDockerReply* rep) {
  if (auto fault = receive("TagListDocker", *req)) return *fault;
  return replyFromJson({{"tagListDetails", listFor("tags", req->docker())}}, rep);
}

grpc::Status QzToolService::TagQuality(grpc::ServerContext*, const pb::TagQualityRequest* req,
                                       pb::TagQualityReplay* rep) {
  if (auto fault = receive("TagQuality", *req)) return *fault;
  return replyFromJson({{"tags", listFor("tagQuality", req->microservice())}}, rep);
}

grpc::Status QzToolService::PipelineList(grpc::ServerContext*, const pb::PipelineListRequest* req,
                                         pb::PipelineListReplay* rep) {
  if (auto fault = receive("PipelineList", *req)) return *fault;
  json rows = json::array();
  for (const auto& p : state_.get("pipelines", json::array())) {
    // A row that leaves out swBuild or gruppo is not filtered on that field, so a row with neither
    // is listed for every request.
    if (p.contains("swBuild") && p["swBuild"] != req->swbuild()) continue;
    if (p.contains("gruppo") && p["gruppo"] != req->gruppo()) continue;
    rows.push_back({{"code", p.value("code", "")}, {"description", p.value("description", "")}});
  }
  return replyFromJson({{"pipelines", rows}}, rep);
}

grpc::Status QzToolService::EnvironmentStatus(grpc::ServerContext*, const pb::EnvironmentStatusRequest* req,
                                              pb::EnvironmentStatusReplay* rep) {
  if (auto fault = receive("EnvironmentStatus", *req)) return *fault;
  // An empty microservice still leaves its slash, so the lock of a whole environment has a key
  // like "c1/qa/", and the data's "locks" must spell it that way.
  std::string key = req->cluster() + "/" + req->enviro() + "/" + req->microservice();
  // Held over both the read and the write of toggled_, so that two simultaneous toggles switch the
  // state twice and neither is lost.
  std::lock_guard lock(locksMutex_);
  // A state switched at run time outranks the data's "locks"; with neither, the environment counts
  // as unlocked, "0".
  std::string status = toggled_.count(key) ? toggled_[key] : state_.get("locks", json::object()).value(key, "0");
  // From "0" a first TOGGLE stores "1" and answers with the LOCKED sentence, and a second goes
  // back to "0". Any other action changes nothing and gets the bare "0" or "1" as its log.
  if (req->action() == "TOGGLE") {
    status = status == "1" ? "0" : "1";
    toggled_[key] = status;
    rep->set_log(status == "1" ? "The environment is now LOCKED" : "The environment is now UNLOCKED");
  } else {
    rep->set_log(status);
  }
  rep->set_status("OK");
  return grpc::Status::OK;
}

}  // namespace sim
