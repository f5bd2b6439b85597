// The microservice as the details reply describes it.
#include <nlohmann/json.hpp>

#include "util/json_reader.h"
#include "workstation/ms_detail.h"

namespace vorla::workstation {
namespace {

using nlohmann::json;

// A member as text: a string as it is, a number as its digits, anything else "".
std::string text(const json& obj, const char* key) {
  // A const json object must not be indexed with a key it lacks, so the member is looked up with
  // find and a missing one becomes "".
  const auto it = obj.find(key);
  if (it == obj.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  // The JSON number 8080 gives "8080", the same text as the JSON string "8080", so callers need
  // not care which form the reply uses.
  if (it->is_number()) return it->dump();
  return "";
}

// Returns a reference into obj, so obj must outlive its use. The fallback is static for the same
// reason: a missing or non-array member gives a reference to an empty array, and the caller's loop
// runs zero times.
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
  // Without the object check, a bare string in the list would still add a Service, with empty
  // fields. Endpoints starts empty.
  for (const auto& s : list(p, "service"))
    if (s.is_object()) pod.Services.push_back({text(s, "tipo"), text(s, "port"), {}});
  return pod;
}

}  // namespace

// Gives nullopt when the body does not parse or is not an object, and drops the parser's text.
// Missing members are no failure: "{}" gives empty strings and no pods.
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

}  // namespace vorla::workstation
