#include "workstation/ms_detail.h"

#include <nlohmann/json.hpp>

#include "choosers/lookup_failure.h"
#include "net/http_client.h"
#include "session/environment.h"
#include "session/flag_map.h"
#include "util/json_reader.h"

namespace vorla::workstation {
namespace {

using nlohmann::json;

// A member as text: a string as it is, a number as its digits, anything else "".
std::string text(const json& obj, const char* key) {
  const auto it = obj.find(key);
  if (it == obj.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return "";
}

const json& list(const json& obj, const char* key) {
  static const json empty = json::array();
  const auto it = obj.find(key);
  return it != obj.end() && it->is_array() ? *it : empty;
}

Pod podFrom(const json& p) {
  Pod pod;
  pod.Docker = text(p, "docker");
  pod.GitRepo = text(p, "gitRepo");
  pod.Descr = text(p, "descr");
  pod.Workdir = text(p, "workdir");
  // A pod without "podBuild" keeps empty build values.
  if (const auto b = p.find("podBuild"); b != p.end() && b->is_object())
    pod.Build = {text(*b, "Versione"), text(*b, "Merged"),       text(*b, "Tag"), text(*b, "MasterDev"),
                 text(*b, "ReleaseNote"), text(*b, "SprintBranch"), text(*b, "Sha")};
  for (const auto& s : list(p, "service"))
    if (s.is_object()) pod.Services.push_back({text(s, "tipo"), text(s, "port"), {}});
  return pod;
}

}  // namespace

std::string msDetailBody(const LoginRes& loginRes, const std::string& microservizio, const std::string& istanza) {
  nlohmann::ordered_json body;
  body["microservice"] = microservizio;
  body["istanza"] = istanza;
  body["token"] = loginRes.Token;
  body["profilo"] = "dev";
  body["team"] = loginRes.Team;
  body["tenant"] = choosers::firstTenant(loginRes);
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<Microservice> microserviceFromJson(const std::string& body) {
  std::string problem;
  const std::optional<json> parsed = util::parseJson(body, problem);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const json& doc = *parsed;
  Microservice ms;
  ms.Nome = text(doc, "nome");
  ms.Descrizione = text(doc, "descrizione");
  ms.Namespace = text(doc, "namespace");
  ms.Virtualservice = text(doc, "virtualService");
  ms.DatabasebEnable = text(doc, "databasebEnable");
  for (const auto& p : list(doc, "pod"))
    if (p.is_object()) ms.Pods.push_back(podFrom(p));
  return ms;
}

net::Result<Microservice> getMicroserviceDetailApi(const LoginRes& loginRes, const std::string& microservizio,
                                                   const std::string& istanza) {
  using R = net::Result<Microservice>;
  net::HttpRequest request;
  request.method = "POST";
  request.url = getApiHost() + "/api/v4/devops/getMsDetail";
  request.headers = {{"Content-Type", "application/json"},
                     {"user", loginRes.Email},
                     {"Authorization", "Bearer " + loginRes.Token}};
  if (canaryFlag()) request.headers.push_back({"canary-mode", "on"});
  request.body = msDetailBody(loginRes, microservizio, istanza);
  const auto reply = net::send(request);
  if (!reply.ok()) return R::failure(reply.error());
  if (reply.value().status < 200 || reply.value().status > 299)
    return R::failure("The microservice details could not be read: " + reply.value().statusLine);
  auto ms = microserviceFromJson(reply.value().body);
  if (!ms) return R::failure("The microservice details could not be read: the reply is not a microservice");
  return R::success(std::move(*ms));
}

std::string CreateRbac(const std::string& idToken, const std::string& team, const LoginRes& loginRes) {
  net::HttpRequest request;
  request.method = "POST";
  request.url = getApiHost() + "/api/v4/devops/setRBAC";
  request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + loginRes.Token}};
  request.body = json{{"idToken", idToken}, {"team", team}}.dump(-1, ' ', false, json::error_handler_t::replace);
  const auto reply = net::send(request);
  if (!reply.ok()) return reply.error();
  if (reply.value().status != 200) return "Error " + std::to_string(reply.value().status);
  return "";
}

}  // namespace vorla::workstation
