/*
 * Sends a job and turns the outcome into console text and the end of the process. submitJobTo
 * handles the cases in order: no response, 401, another status, then the reply's own verdict. Only
 * a queued job goes on to announceQueuedJob, which sends the chat notice.
 */
#include "jobs/submit_job.h"

#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "jobs/replies.h"
#include "jobs/telegram.h"
#include "net/http_client.h"
#include "net/reply_limits.h"

namespace vorla::jobs {
namespace {

net::HttpRequest jobRequest(const JobEndpoint& endpoint, const std::string& jsonBody,
                            const LoginRes& session) {
  net::HttpRequest request;
  request.method = "POST";
  request.url = endpoint.apiBase + "/api/v4/devops/setJob";
  request.headers = {{"Content-Type", "application/json"},
                     {"User", session.Email},
                     {"Authorization", "Bearer " + session.Token}};
  if (endpoint.canary) request.headers.emplace_back("Canary-Mode", "on");
  request.body = jsonBody;
  return request;
}

[[noreturn]] void announceQueuedJob(const LoginRes& session, const std::string& noticeText) {
  std::ostream& out = io::out();
  // A value here means the notice failed. The job is queued by then, so only the Telegram error is
  // reported and the exit status does not change.
  if (const auto error = TelegramSendMessage(session.TelegramKey, session.TelegramID, noticeText)) {
    out << "\nTelegram error\n" << util::shownText(*error) << "\n";
  } else {
    out << "\nThe job has been loaded successfully\n\nYou will receive a message shortly\n\n\n";
  }
  exitProcess(0);
}

}  // namespace

void submitJobTo(const JobEndpoint& endpoint, const std::string& jsonBody,
                 const LoginRes& session, const std::string& noticeText) {
  std::ostream& out = io::out();
  const auto reply = net::send(jobRequest(endpoint, jsonBody, session));
  if (!reply.ok()) {
    out << util::shownText(reply.error()) << "\n";
    exitProcess(0);
  }
  const net::HttpResponse& response = reply.value();
  // Tested before the general status check, which would otherwise report it as "Error 401" with
  // the body.
  if (response.status == 401) {
    out << "Unauthorized\n";
    exitProcess(0);
  }
  if (response.status != 200) {
    out << "Error " << response.status << "\n" << net::shownBody(response.body) << "\n";
    exitProcess(0);
  }

  const auto parsed = parseSetJobRes(response.body);
  // A misfit is printed but does not decide the outcome; the Error text that was read does.
  if (parsed.error) out << util::shownText(*parsed.error) << "\n";
  // The Error member carries success too: only an exact match with kJobQueued counts as queued.
  // The call does not return, so the lines below are for the other texts.
  if (parsed.value.Error == kJobQueued) announceQueuedJob(session, noticeText);

  out << "\n\nError !!\n" << util::shownText(parsed.value.Error) << "\nThe job has NOT been loaded\n\n\n";
  exitProcess(0);
}

}  // namespace vorla::jobs
