#pragma once
// Rules shared by the job commands while they prepare a job, and the texts of
// the chat notices. Pure: no questions, no server.
#include <optional>
#include <string>
#include <vector>

#include "choosers/records.h"

namespace vorla::jobs {

// The domain of the microservice in the chosen environment of the cluster.
std::string jobDomain(const Cluster& cluster, const EnviroStruc& env);

// Cluster, environment, team and microservice joined by "-", lower-cased:
// "alpha-qa-keepup-mssettings".
std::string instanceName(const Cluster& cluster, const EnviroStruc& env, const std::string& team,
                         const Istanza& micro);

// "production" only when the flag map's "Canary" entry holds the boolean false;
// "canary" otherwise (true, or no boolean entry at all). canaryEntry is the
// boolean the entry holds, if it holds one.
std::string canaryProduction(std::optional<bool> canaryEntry);

// The platform environment of the job: the "Env" value, "prod" when empty.
std::string devopsEnviro(const std::string& envValue);

// Each container's name followed by one blank: "a b ".
std::string containersText(const std::vector<Docker>& containers);

// Notice texts, one per kind of job.
std::string promoteNotice(const std::string& pipeCode, const std::string& microservice,
                          const std::string& containers, const std::string& email);
std::string regenerationNotice(const std::string& pipeCode, const std::string& microservice,
                               const std::string& email);  // metadata, virtual service
std::string configMapNotice(const std::string& microservice, const std::string& email);
std::string mergeToMasterNotice(const std::string& microservice, const std::string& email);
std::string migrateNotice(const std::string& microservice, const std::string& email);

}  // namespace vorla::jobs
