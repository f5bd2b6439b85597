// The first half of the developer command: the questions, from the key file
// to the confirmation.
#include "workstation/developer.h"

#include <algorithm>

#include "choosers/answered.h"
#include "choosers/docker_tag.h"
#include "choosers/lookup_failure.h"
#include "choosers/micro_chooser.h"
#include "choosers/sprint_branch.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "console/prompt.h"
#include "util/sanitize.h"
#include "util/strings.h"
#include "console/spinner.h"
#include "devops/grpc_client.h"
#include "workstation/commands.h"
#include "workstation/components.h"
#include "workstation/ms_detail.h"

namespace vorla::workstation {
namespace {

[[noreturn]] void endWith(const std::string& text, int status) {
  io::out() << util::shownText(text) << "\n";
  exitProcess(status);
}

// The pieces " *** ", the error and " ***", separated by single blanks.
void printFramed(const std::string& error) {
  io::out() << "\n" << " *** " << " " << util::shownText(error) << " " << " ***" << "\n\n";
}

// Microservice and component names become folders that init deletes.
void requirePlainNames(const DeveloperPlan& plan) {
  // The check ends the command at the first name that fails. It covers the components that were
  // not chosen too, because prepareWorkstation joins each pod's name to the root and makes a
  // folder for it.
  auto check = [](const std::string& what, const std::string& name) {
    if (!plainSegment(name))
      endWith("The " + what + " name \"" + util::shownLine(name) + "\" cannot be used as a folder name", 1);
  };
  check("microservice", plan.instance.Microserv);
  for (const auto& pod : plan.ms.Pods) check("component", pod.Docker);
}

void askComponentsAndIssue(DeveloperPlan& plan, const LoginRes& loginRes, const WorkstationServices& services,
                           choosers::Answers* answers) {
  while (true) {
    // The returned rows include the stop row, so it is filtered out here; the set drops a
    // component picked twice.
    const auto rows = chooseMsComponent(plan.ms, answers);
    for (const auto& r : rows)
      if (r.Id != kStopComponentId) plan.chosen.insert(r.Docker);
    if (!plan.chosen.empty()) break;
    // Ended input reads as the stop row, so without this exit an empty choice would repeat the
    // loop forever.
    if (io::inputEnded()) exitProcess(0);
    io::out() << "\n *** You must choose at least 1 component ***\n\n";
  }
  while (true) {
    const bool given = answers && answers->isGiven(choosers::answer::kIssue);
    const std::string issue = util::upperAscii(choosers::answeredText(answers, choosers::answer::kIssue, "Issue"));
    // Only an empty issue ends the command here: text that arrived just before the input ended is
    // still checked.
    if (io::inputEnded() && issue.empty()) exitProcess(0);
    const auto branch = services.checkIssue(issue, plan.userLogin, loginRes);
    if (branch.ok()) {
      plan.issueBranch = branch.value();
      return;
    }
    printFramed(branch.error());
    if (given) exitProcess(1);  // asking again would get the same answer
  }
}

}  // namespace

// The explicit length 3 puts the NUL character in the searched set; without it the literal would
// stop at the backslash. "shop-api" and "a.b" pass, while "..", "a/b" and an empty name fail.
bool plainSegment(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && !util::hasControlCharacter(name);
}

Istanza getMicroDetail(const std::string& token, const Cluster& cluster, const std::string& swAction,
                       const std::vector<std::string>& args) {
  // Reads args[2], the microservice name, so args needs at least three entries; runDeveloper has
  // checked for five.
  pb::getMicroserviceListRequest request;
  request.set_token(token);
  request.set_clusternome(cluster.Nome);
  request.set_clusterprofiledescr("");
  request.set_clusterprofile(0);
  request.set_swaction(swAction);
  request.set_swrefapp(false);
  pb::getMicroserviceListReply reply;
  choosers::checkCall(devops::call(&pb::qzToolService::Stub::MicroserviceList, request, reply));
  // A match overwrites the single fields, so the last matching entry wins, while Clus collects the
  // cluster of each one. Entries for clusters a and b leave Cluster at b and Clus at a, b. With no
  // match the result keeps its default values.
  Istanza found;
  for (const auto& m : reply.microservices()) {
    if (m.microserv() != args[2]) continue;
    found.Nome = m.nome();
    found.Cluster = m.cluster();
    found.ProjectID = m.projectid();
    found.Microserv = m.microserv();
    found.Group = m.group();
    found.Clus.push_back(m.cluster());
  }
  return found;
}

void runDeveloper(LoginRes loginRes, const std::string& secret, const std::vector<std::string>& args,
                  const WorkstationServices& services, choosers::Answers* answers) {
  // In the argument form index 1 is the action, 2 the microservice, 3 the component and 4 the
  // issue, which is why fewer than five entries end with the usage text.
  const bool argumentForm = !args.empty();
  static const char* usage = "Usage: vorlasdk developer - <continue|init|hotfix> <microservice> <component> <issue>";
  if (argumentForm && args.size() < 5) endWith(usage, 1);
  if (argumentForm && args[1] != "continue" && args[1] != "init" && args[1] != "hotfix") endWith(usage, 1);

  DeveloperPlan plan;
  const auto keyFile = services.checkKeyFile(loginRes, answers);
  if (!keyFile.ok()) endWith(keyFile.error(), 0);
  plan.keyFile = keyFile.value();
  plan.userLogin = cleanLogin(loginRes.Login);
  plan.action = argumentForm ? args[1] : ChooseActionOnDocker(answers);

  Cluster cluster;
  cluster.Nome = loginRes.Stage;
  plan.instance = argumentForm ? getMicroDetail(loginRes.Token, cluster, "developer", args)
                               : choosers::chooseMicro(loginRes.Token, cluster, "developer", false, answers);
  // For a microservice of another group both the sprint branch and the team are looked up. The
  // team replaces the one in this function's own copy of loginRes, and must do so before the
  // details request, which uses it in the instance name and the body; the access rights and the
  // kubeconfig use it later.
  if (plan.instance.Group == loginRes.Gruppo) {
    plan.sprintBranch = loginRes.CurrentSprintBranchMs.CurrentBranch;
  } else {
    const auto sprint = choosers::getCurrentSprintBranch(plan.instance.Group, loginRes.Token);
    plan.sprintBranch = sprint.branch;
    loginRes.Team = sprint.team;
  }
  // Copied before the hotfix case below puts a tag in sprintBranch, so refreshBranch stays the
  // sprint branch.
  plan.refreshBranch = plan.sprintBranch;

  io::out() << " + Collecting details\n";
  {
    console::Spinner spinner;
    spinner.start();
    // The instance name joins stage, "-int-", team and name: stage s, team t and name shop give
    // "s-int-t-shop".
    auto ms = getMicroserviceDetailApi(loginRes, plan.instance.Nome,
                                       loginRes.Stage + "-int-" + loginRes.Team + "-" + plan.instance.Nome);
    spinner.stop();
    if (!ms.ok()) endWith(ms.error(), 0);
    plan.ms = std::move(ms.value());
  }
  // The names come from server replies and must pass before prepareWorkstation builds paths from
  // them.
  requirePlainNames(plan);
  if (plan.ms.Pods.empty()) endWith("The microservice " + plan.instance.Nome + " has no components", 0);

  if (plan.action == "hotfix") {
    const Docker docker = choosers::chooseDockerFromList(loginRes, plan.instance.Nome, false, answers);
    plan.chosen.insert(docker.Nome);
    const auto hotfix = choosers::chooseMsHotFixBranchTag(loginRes, docker.Nome, answers);
    plan.issueBranch = hotfix.branch;
    plan.sprintBranch = hotfix.tag;
  } else if (argumentForm) {
    for (const auto& pod : plan.ms.Pods)
      if (pod.Docker == args[3]) plan.chosen.insert(pod.Docker);
    const auto branch = services.checkIssue(util::upperAscii(args[4]), plan.userLogin, loginRes);
    if (branch.ok()) plan.issueBranch = branch.value();
    else printFramed(branch.error());
  } else {
    askComponentsAndIssue(plan, loginRes, services, answers);
  }
  if (!argumentForm) {
    choosers::answeredConfirmOrBye(answers, choosers::answer::kYes, "Are you sure to proceed");
    choosers::printRerunLine(answers);
  }
  prepareWorkstation(plan, loginRes, secret, services);
}

}  // namespace vorla::workstation

namespace vorla {

void Developer(LoginRes loginres, std::string secret, std::vector<std::string> args,
               choosers::Answers* answers) {
  workstation::runDeveloper(std::move(loginres), secret, args, workstation::productionServices(),
                            answers);
}

}  // namespace vorla
