/*
 * Reads and switches the lock of a microservice in an environment. Both go through one server call
 * and differ in its action field: empty to read, TOGGLE to switch. Envstatus settles cluster,
 * environment and microservice in that order, reads the status, and switches only when the given
 * answer or the user wants the other state. As the request names no target state, the status has
 * to be read first.
 */
#include "choosers/env_status.h"

#include "choosers/answered.h"
#include "choosers/cluster_environ.h"
#include "choosers/lookup_failure.h"
#include "choosers/micro_chooser.h"
#include "console/confirm.h"
#include "console/unanswered.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "console/spinner.h"
#include "util/sanitize.h"
#include "devops/grpc_client.h"

namespace vorla::choosers {
namespace {

// The brace lists below fill these seven strings by position, so a swapped pair still compiles; a
// change of order here must be made there too.
struct StatusRequest {
  std::string cluster, enviro, microservice, customer, user, action, tenant;
};

// One EnvironmentStatus call; a failed call ends the process.
std::string callEnvironmentStatus(const StatusRequest& r, console::Spinner* spinner) {
  pb::EnvironmentStatusRequest request;
  request.set_cluster(r.cluster);
  request.set_enviro(r.enviro);
  request.set_microservice(r.microservice);
  request.set_customer(r.customer);
  request.set_user(r.user);
  request.set_action(r.action);
  request.set_tenant(r.tenant);
  pb::EnvironmentStatusReplay reply;
  const grpc::Status status = devops::call(&pb::qzToolService::Stub::EnvironmentStatus, request, reply);
  // The spinner stops before checkCall, which ends the process on a failure, so that it is not
  // still running by then.
  if (spinner) spinner->stop();
  checkCall(status);
  return reply.log();
}

}  // namespace

// Empty and "0" mean unlocked; other text, such as "1", counts as locked.
bool statusIsLocked(const std::string& status) { return !status.empty() && status != "0"; }

namespace {

constexpr std::string_view kLockWord = "lock";
constexpr std::string_view kUnlockWord = "unlock";

// Whether to switch the lock: the given status asks for a switch when it is
// not the present one; without one the question is asked.
bool answeredSwitch(Answers* answers, bool locked, const std::string& question) {
  const std::string_view wanted = locked ? kUnlockWord : kLockWord;
  if (const auto given = answers ? answers->takeGiven(answer::kSetStatus) : std::nullopt) {
    if (*given != kLockWord && *given != kUnlockWord) {
      io::out() << "No status named '" << util::shownLine(*given) << "'. Available: lock, unlock\n"
                << std::flush;
      exitProcess(1);
    }
    // The environment is already in the given state: when locked, "lock" returns false here with
    // nothing recorded, while "unlock" goes on and returns true.
    if (*given != wanted) return false;
    // A given value exists only when answers is not null, so the pointer needs no check here.
    answers->record(answer::kSetStatus, *given);
    return true;
  }
  if (answers) answers->noteAsked();
  const bool yes = console::askConfirm(question);
  console::endIfUnanswered("\"" + question + "\" has no answer", answer::kSetStatus);
  // Only a yes is recorded, as the word for the new state. A repeated run then asks for that state
  // and leaves the lock alone if it is already there.
  if (yes && answers) answers->record(answer::kSetStatus, std::string(wanted));
  return yes;
}

}  // namespace

void toggleEnvironment(const std::string& cluster, const std::string& enviro,
                       const std::string& microservice, const std::string& customer,
                       const std::string& user) {
  io::out() << "\n" << std::flush;
  console::Spinner spinner;
  spinner.start();
  const std::string answer =
      callEnvironmentStatus({cluster, enviro, microservice, customer, user, "TOGGLE", ""}, &spinner);
  io::out() << "\n\n" << util::shownText(answer) << "\n\n" << std::flush;
}

std::string getEnvStatus(const LoginRes& session, const std::string& cluster,
                         const std::string& microservice, const std::string& enviro) {
  return callEnvironmentStatus({cluster, enviro, microservice, "", "", "", firstTenant(session)},
                               nullptr);
}

}  // namespace vorla::choosers

namespace vorla {

void Envstatus(LoginRes loginres, choosers::Answers* answers) {
  using namespace choosers;
  const std::string user = cleanLogin(loginres.Login);
  const Cluster cluster = ChooseCluster(loginres.Token, answers);
  const EnviroStruc env = chooseEnviron(loginres, cluster.Nome, true, answers);
  const Istanza micro = chooseMicro(loginres.Token, cluster, "deploy", false, answers);

  console::Spinner spinner;
  spinner.start();
  const std::string status = callEnvironmentStatus(
      {cluster.Nome, env.CodiceEnv, micro.Microserv, "", user, "", firstTenant(loginres)}, &spinner);
  io::out() << "\n\n";

  const auto toggle = [&] {
    // Printed before the switch, so the line is out even if the call fails and ends the process.
    printRerunLine(answers);
    toggleEnvironment(cluster.Nome, env.CodiceEnv, micro.Microserv, "", user);
  };
  if (!statusIsLocked(status)) {
    io::out() << "The Status is UNLOCK\n\n";
    if (answeredSwitch(answers, false, "Do you want to LOCK this environment")) toggle();
    else io::out() << "\nBye\n\n";
    exitProcess(0);
  }
  io::out() << "The Status is LOCK\n\n";
  // A refusal here returns to the caller, while the unlocked branch above ends the process
  // whatever the answer.
  if (!answeredSwitch(answers, true, "Do you want to UNLOCK this environment")) return;
  toggle();
  exitProcess(0);
}

}  // namespace vorla
