/*
 * Ends the process with status 1 when a server call fails or something needed is missing, so
 * callers can use a reply straight after checkCall without a branch for failure.
 */
#include "choosers/lookup_failure.h"

#include "console/io.h"
#include "console/log.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "devops/grpc_client.h"

namespace vorla::choosers {

void endOnCallFailure(const grpc::Status& status) {
  const std::string text = devops::errorText(status);
  // The flush puts the text out before the log line is written.
  io::out() << text << "\n" << std::flush;
  console::logLine("error streaming RPC: " + text);
  exitProcess(1);
}

void checkCall(const grpc::Status& status) {
  if (!status.ok()) endOnCallFailure(status);
}

void endOnMissing(const std::string& text) {
  io::out() << "\n" << util::shownText(text) << "\n\n" << std::flush;
  exitProcess(1);
}

std::string firstTenant(const LoginRes& session) {
  if (session.Tenants.empty()) endOnMissing("There is no tenant in your session");
  return session.Tenants.front().Tenant;
}

}  // namespace vorla::choosers
