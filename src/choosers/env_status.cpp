#include "choosers/env_status.h"

#include "choosers/cluster_environ.h"
#include "choosers/lookup_failure.h"
#include "choosers/micro_chooser.h"
#include "console/confirm.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "console/spinner.h"
#include "util/sanitize.h"
#include "devops/grpc_client.h"

namespace vorla::choosers {
namespace {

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
  if (spinner) spinner->stop();
  checkCall(status);
  return reply.log();
}

}  // namespace

bool statusIsLocked(const std::string& status) { return !status.empty() && status != "0"; }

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

void Envstatus(LoginRes loginres) {
  using namespace choosers;
  const std::string user = cleanLogin(loginres.Login);
  const Cluster cluster = ChooseCluster(loginres.Token);
  const EnviroStruc env = chooseEnviron(loginres, cluster.Nome, true);
  const Istanza micro = chooseMicro(loginres.Token, cluster, "deploy", false);

  console::Spinner spinner;
  spinner.start();
  const std::string status = callEnvironmentStatus(
      {cluster.Nome, env.CodiceEnv, micro.Microserv, "", user, "", firstTenant(loginres)}, &spinner);
  io::out() << "\n\n";

  const auto toggle = [&] { toggleEnvironment(cluster.Nome, env.CodiceEnv, micro.Microserv, "", user); };
  if (!statusIsLocked(status)) {
    io::out() << "The Status is UNLOCK\n\n";
    if (console::askConfirm("Do you want to LOCK this environment")) toggle();
    else io::out() << "\nBye\n\n";
    exitProcess(0);
  }
  io::out() << "The Status is LOCK\n\n";
  if (!console::askConfirm("Do you want to UNLOCK this environment")) return;
  toggle();
  exitProcess(0);
}

}  // namespace vorla
