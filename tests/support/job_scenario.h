#pragma once
// A job command run in-process against the platform simulator with scripted
// answers, and the checks every scenario of a job command makes: how it
// ended, what the user saw (in order), the body received, the chat notice.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "session/login_res.h"
#include "support/job_platform.h"

namespace vorla::test {

// List answers: move down n rows, then Enter. Prompt answers end with Enter.
std::string pick(int n);
inline const std::string yes = "y\r";
inline const std::string no = "n\r";

// A session of the user mario.rossi of team KEEPUP, group G-KEEPUP, tenant T01.
LoginRes jobSession();

struct JobScenario {
  const char* name;
  std::string keys;
  nlohmann::json members = nlohmann::json::object();  // body members with these values
  std::vector<std::string> absent;                    // body keys that must be missing
  std::string notice;                                 // "" : nothing queued
  std::vector<std::string> shown;                     // console texts, in this order
  std::vector<std::string> notShown;
  std::function<void(const JobPlatform&)> check = nullptr;  // the devops and REST requests
  int exitStatus = 0;
  std::vector<std::string> faults = {};  // simulator flags
};

// A failing row is named by its scenario.
inline void PrintTo(const JobScenario& s, std::ostream* os) { *os << s.name; }

// Runs command with the scenario's answers on a platform serving data; checks
// the outcome and returns the body received (null when nothing was queued).
nlohmann::json runJobScenario(const JobScenario& s, const nlohmann::json& data,
                              const std::function<void(LoginRes)>& command);

void expectInOrder(const std::string& text, const std::vector<std::string>& parts,
                   const std::string& name);

}  // namespace vorla::test
