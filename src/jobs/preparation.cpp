/*
 * Builds the names, domains and notice texts of a job from values already chosen. The functions
 * keep no state and depend on their arguments alone, so they can be called in any order.
 */
#include "jobs/preparation.h"

#include "util/strings.h"

namespace vorla::jobs {

std::string jobDomain(const Cluster& cluster, const EnviroStruc& env) {
  // This test comes first, so even an environment coded "prod" gets a prefixed stage domain when
  // SwProdStage is "0". Otherwise "prod" has the bare production domain, and "uat" gets "ms-uat."
  // in front of it.
  if (env.SwProdStage == "0") return "ms-" + env.CodiceEnv + "." + cluster.DominioStage;
  if (env.CodiceEnv == "prod") return cluster.DominioProd;
  return "ms-" + env.CodiceEnv + "." + cluster.DominioProd;
}

std::string instanceName(const Cluster& cluster, const EnviroStruc& env, const std::string& team,
                         const Istanza& micro) {
  return util::lowerAscii(cluster.Nome + "-" + env.CodiceEnv + "-" + team + "-" + micro.Microserv);
}

std::string canaryProduction(std::optional<bool> canaryEntry) {
  // An empty optional and true both give "canary"; the first test also guards the dereference.
  return (canaryEntry && !*canaryEntry) ? "production" : "canary";
}

std::string devopsEnviro(const std::string& envValue) {
  return envValue.empty() ? "prod" : envValue;
}

std::string containersText(const std::vector<Docker>& containers) {
  std::string text;
  for (const auto& d : containers) text += d.Nome + " ";
  return text;
}

std::string promoteNotice(const std::string& pipeCode, const std::string& microservice,
                          const std::string& containers, const std::string& email) {
  // The blank that containersText leaves after the last name shows up here: containers a and b
  // give "(a b )", and no containers give "()".
  return pipeCode + " MS " + microservice + " (" + containers + ") " + email + " STARTED";
}

std::string regenerationNotice(const std::string& pipeCode, const std::string& microservice,
                               const std::string& email) {
  return pipeCode + " MS " + microservice + " " + email + " STARTED";
}

std::string configMapNotice(const std::string& microservice, const std::string& email) {
  return "DEP MS " + microservice + " " + email + " STARTED";
}

std::string mergeToMasterNotice(const std::string& microservice, const std::string& email) {
  return "Merge to Master MS " + microservice + " " + email + " STARTED";
}

std::string migrateNotice(const std::string& microservice, const std::string& email) {
  return "Migrate MS " + microservice + " " + email + " STARTED";
}

}  // namespace vorla::jobs
