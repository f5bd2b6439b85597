// The public submission: the API host and the canary switch come from the
// session layer. Kept apart from submit_job.cpp so that code using only
// submitJobTo does not depend on that layer.
#include <string>

#include "jobs/submit_job.h"
#include "session/environment.h"
#include "session/flag_map.h"

namespace vorla::jobs {

void submitJob(const std::string& jsonBody, const LoginRes& session,
               const std::string& noticeText) {
  submitJobTo(JobEndpoint{getApiHost(), canaryFlag()}, jsonBody, session, noticeText);
}

}  // namespace vorla::jobs
