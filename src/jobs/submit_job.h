#pragma once
// The last step of every job command: post the job body to the platform's job
// endpoint, report the outcome, announce a queued job in the team's chat, and
// end the process with status 0 whatever happened.
#include <string>

#include "session/login_res.h"

namespace vorla::jobs {

// Where the job goes: the REST API host and whether the canary marker is sent.
struct JobEndpoint {
  std::string apiBase;  // "https://host", without a trailing path
  bool canary = false;  // sends "Canary-Mode: on"
};

// Posts jsonBody to apiBase + "/api/v4/devops/setJob" on behalf of the session
// and ends the process; on success the notice text goes to the session's chat.
[[noreturn]] void submitJobTo(const JobEndpoint& endpoint, const std::string& jsonBody,
                              const LoginRes& session, const std::string& noticeText);

// The same, with the API host of the environment file and the process's
// canary switch.
[[noreturn]] void submitJob(const std::string& jsonBody, const LoginRes& session,
                            const std::string& noticeText);

}  // namespace vorla::jobs
