/*
 * Describes the program's commands as data: names, help texts, prologue, the function to run and
 * the options that answer its questions. buildTable writes the entries from the option constants,
 * and commandTable builds them once, adds the tenant option and hands out the same constant vector
 * from then on. The parser, findCommand and the completion list read that vector, so a command
 * added to buildTable reaches them without further registration.
 */
#include "cli/command_table.h"

#include "cli/implementations.h"
#include "doctor/doctor.h"

namespace vorla::cli {
namespace {

// promoteAppText rewrites this text by its exact wording. It has to begin with "Promote the code
// between stages" and keep the "$ ./vorlasdk pro" line; a change to either must be made there as
// well.
constexpr std::string_view kPromoteText =
    "Promote the code between stages\n\t\n"
    "  1. Promote to Int: \n"
    "     The pipeline involves the build of the code first and then the deploy in the "
    "Integration stage.\n\n"
    "  2. Promote to Qa:\n"
    "     The pipeline deploys the build from Integration to Quality stage.\n\n"
    "  3. Promote to Uat:\n"
    "     The pipeline deploys the build from Quality to Unity Acceptance Test stage.\n"
    "     This feature needs the Merge to Master of the code first.\n"
    "       $ ./vorlasdk mm\n\n"
    "  4. Promote to Prod:\n"
    "     The pipeline deploys the build from Unity Acceptance Test to Production stage.\n\n"
    "  4. Promote to Demo:\n"
    "     The pipeline deploys the build from any stage to Demo stage.\n\n"
    "  $ ./vorlasdk pro\n\n\t";

// The promote text with its own first line and command line.
std::string promoteAppText() {
  std::string text(kPromoteText);
  const std::string_view first = "Promote the code between stages";
  // Replaces the first 31 characters by position, without comparing them to the wording in first;
  // the line breaks after them stay.
  text.replace(0, first.size(), "Promote the app");
  const std::string_view last = "$ ./vorlasdk pro";
  // Searches from the end because the command line closes the text. It must be found: with npos as
  // the position, replace would throw std::out_of_range.
  text.replace(text.rfind(last), last.size(), "$ ./vorlasdk pra");
  return text;
}

// The answer options, each written once. A value is matched exactly against
// the field the list shows.
namespace answer = choosers::answer;
using K = AnswerKind;
// Left out of the entries in buildTable; commandTable appends it to those that log in.
const AnswerOption kTenant{answer::kTenant, K::Value,
                           "the tenant, by the description listed (Descrizione)"};
const AnswerOption kCluster{answer::kCluster, K::Value, "the cluster, by the description listed (ClusterDescr)"};
const AnswerOption kEnv{answer::kEnv, K::Value, "the environment, by the description listed (DescEnv)"};
const AnswerOption kMs{answer::kMs, K::Value, "the microservice, by the name listed (Microserv)"};
const AnswerOption kApp{answer::kApp, K::Value, "the app, by the name listed (Microserv)"};
const AnswerOption kIgnoreLock{answer::kIgnoreLock, K::Yes, "proceed when the environment is locked"};
// The one option of kind Values: two containers need the option twice, and they are handed on in
// the order typed.
const AnswerOption kContainer{answer::kContainer, K::Values,
                              "a container, by the docker name listed (Nome); repeatable"};
const AnswerOption kPipeline{answer::kPipeline, K::Value,
                             "the pipeline, by the description listed"};
const AnswerOption kTag{answer::kTag, K::Value, "the tag a hotfix builds from, by the name listed"};
const AnswerOption kPodVersion{answer::kPodVersion, K::Value,
                               "the build to promote, by the version listed (Version)"};
// The one option of kind YesNo, so the parser also gets the --no- form, which answers the question
// with no instead of leaving it open.
const AnswerOption kPublishDesign{answer::kPublishDesign, K::YesNo,
                                  "publish the design (--no-publish-design: do not)"};
const AnswerOption kYes{answer::kYes, K::Yes, "answer yes to the closing question (\"Are you sure ...\", \"Do you want to proceed\")"};
const AnswerOption kNamespace{answer::kNamespace, K::Value, "the destination namespace, as typed"};
const AnswerOption kAction{answer::kAction, K::Value,
                           "what to do, by the name listed (Continue job, Init job, Hotfix)"};
const AnswerOption kIssue{answer::kIssue, K::Value, "the issue key (ABC-12), as typed"};
const AnswerOption kSshKey{answer::kSshKey, K::Value,
                           "the key file in ~/.ssh, by the file name listed (asked once per tenant)"};
const AnswerOption kRepo{answer::kRepo, K::Value,
                         "the repository, by the name listed (Nome)"};
const AnswerOption kSetStatus{answer::kSetStatus, K::Value,
                              "lock or unlock the environment (nothing changes when it already is)"};

// Entries are filled by position, and the first fields are all texts, so two that are swapped
// still compile. Their order is also the index that the parser's commands, args and answers share,
// and the order in which findCommand and completionCommands go through them.
std::vector<CommandSpec> buildTable() {
  // Static, so the text outlives this call and an entry may hold a view of it.
  static const std::string promoteApp = promoteAppText();
  using P = Prologue;
  // hotfix and promote both run Promote; the third argument is true for hotfix, and of the two
  // only hotfix accepts kTag and only promote accepts kPodVersion. doctor and httpd have
  // Prologue::None and are passed no session. up and down take the positional arguments and no
  // answers, while developer takes both. The pointer &i.answers is borrowed for the call, so a
  // command must not keep it.
  return {
      {"configMapRegen", "cmr", "regen", "cmr", "  Regenerate ConfigMap",
       "If you need to deploy the ConfigMap only, commit and push the sidecar and use this "
       "command.\n\n  $ ./vorlasdk cmr\n\t\n\t",
       P::TokenAware, "Regenerate CongigMap", "Regenerate ConfigMap",
       [](const Invocation& i) { ConfigMapRegen(i.session, i.options.Verbose, &i.answers); }, 1,
       {kCluster, kEnv, kMs, kContainer, kPublishDesign, kYes}},
      {"developer", "dv", "dev", "dv", "   Work the issue on your environment",
       "Choose issue, microservice and a component of the microservice and work on you "
       "workstation.\n  When the programme stops, follow the instructions\n\n  $ ./vorlasdk "
       "dv\n\t\n  To try your code in kubernetes environment, use okteto.\n\t\n\t",
       P::Workstation, "Developer", "Work your issue on your environment",
       [](const Invocation& i) { Developer(i.session, i.options.Secret, i.args, &i.answers); }, 0,
       {kSshKey, kAction, kMs, kContainer, kTag, kIssue, kYes}},
      {"doctor", "doc", "", "doc", "  Check your set-up",
       "Check your set-up: the settings and where each comes from, the credential store, the "
       "devops\n  server, the REST API, the tracker, the git host, git, the SSH key, the "
       "development-container\n  tool and the kubeconfig. Nobody is logged in and no credentials "
       "are sent. The tracker and the\n  git host are those of VORLA_TRACKER_URL, VORLA_GIT_API_URL "
       "and VORLA_GIT_SSH_HOST.\n  Exit status 0 when every check passes, 1 otherwise.\n\n  $ "
       "./vorlasdk doc",
       P::None, "", "", [](const Invocation& i) { Doctor(i.options.Secret, i.options.Canary); },
       std::nullopt, {}},
      {"down", "down", "dev", "dwn", "  Stop the developer container",
       "Stop the developer container\n  When the programme stops, follow the instructions\n\n  "
       "$ ./vorlasdk down\n\t\n\t",
       P::Workstation, "Down", "Stop the developer container",
       [](const Invocation& i) { Down(i.session, i.args); }, 0, {}},
      {"envstatus", "env", "", "env", "  Check and set environment status",
       "You can check if an environment is in block status or free status", P::Always,
       "Environment Status", "Check and set environment status",
       [](const Invocation& i) { Envstatus(i.session, &i.answers); }, 0,
       {kCluster, kEnv, kMs, kSetStatus}},
      {"hotfix", "hot", "dev", "hot", "  Build and deploy hotfix in a stage",
       "Build and deploy hotfix in a stage\n\n  $ ./vorlasdk hot\n\t\n\t", P::Always, "Promote",
       " Build and deploy hotfix in a stage",
       [](const Invocation& i) { Promote(i.session, i.options.Verbose, true, &i.answers); }, 0,
       {kCluster, kEnv, kMs, kIgnoreLock, kContainer, kPipeline, kTag, kPublishDesign, kYes}},
      {"httpd", "", "", "", "starts a httpd server for qztool download and api server", "",
       P::None, "", "", [](const Invocation&) { Httpd(); }, 0, {}},
      {"deploymentLog", "dl", "dev", "dl", "   Read the deployment log",
       "\n  Read all the logs of a deployment as you were on the pod.  \n\n  $ ./vorlasdk "
       "dl\t\n\t\n",
       P::TokenAware, "deploymentLog", "Read the deployment log",
       [](const Invocation& i) { DeploymentLog(i.session, &i.answers); }, 0,
       {kCluster, kEnv, kMs, kContainer, kYes}},
      {"mergeToMaster", "mtm", "ops", "mtm", "  Merge QA tags to Master Branch",
       "Merge your sprint branch code on master branch.\n\t\n  This is mandatory to promote "
       "the code in Uat or Production stage.\n\t\n  $ ./vorlasdk mtm\t\n\t\n\t",
       P::TokenAware, "Merge To Master", "Merge QA tags to Master",
       [](const Invocation& i) { MergeToMaster(i.session, &i.answers); }, 1, {kMs, kYes}},
      {"metadataRegen", "mtr", "regen", "mtr", "  Regenerate metadata database",
       "If you need to get the new Metadata Database, use this command.\n\n  $ ./vorlasdk "
       "mtr\n\t  \n\t",
       P::TokenAware, "Regenerate metadata database", "Regenerate metadata database",
       [](const Invocation& i) { MetadataRegen(i.session, i.options.Verbose, &i.answers); }, 1,
       {kCluster, kEnv, kPipeline, kMs, kYes}},
      {"migrate", "mig", "ops", "mig", "  Migrate microservices from Vorla into your cluster",
       "Migrate microservices from Vorla into your cluster\n\n  $ ./vorlasdk mig\n\n\t",
       P::Always, "Migrate", "Migrate microservices from Vorla into your cluster",
       [](const Invocation& i) { Migrate(i.session, i.options.Verbose, false, &i.answers); }, 0,
       {kCluster, kMs, kNamespace, kYes}},
      {"promote", "pro", "ops", "pro", "  Promote builds between stages", kPromoteText,
       P::Always, "Promote", "Promote builds between stages",
       [](const Invocation& i) { Promote(i.session, i.options.Verbose, false, &i.answers); }, 0,
       {kCluster, kEnv, kMs, kIgnoreLock, kContainer, kPipeline, kPodVersion, kPublishDesign, kYes}},
      {"promoteApp", "pra", "app", "pra", "  Promote the app", promoteApp, P::Always,
       "Promote App", "Promote the app",
       [](const Invocation& i) { PromoteApp(i.session, i.options.Verbose, false, &i.answers); }, 0,
       {kCluster, kEnv, kApp, kIgnoreLock, kContainer, kPipeline, kPodVersion, kPublishDesign, kYes}},
      {"review", "rv", "dev", "rv", "   Review the code",
       "Review the committed code.\n\t\n  ./vorlasdk rv\n\t", P::Review, "", "",
       [](const Invocation& i) { Review(i.session, &i.answers); }, std::nullopt, {kIssue, kRepo}},
      {"sprintOperations", "so", "ops", "so", "   Generate Sprint Branch",
       "Create the new Team Sprint Branch \n\n\t$ ./vorlasdk so\n\t\n\t", P::Always,
       "Sprint Operations", "Manage tags and branches for the current Sprint",
       [](const Invocation& i) { SprintOps(i.session, i.options.Verbose, &i.answers); }, 0,
       {kYes}},
      {"up", "up", "dev", "up", "   Start the developer container",
       "Start the developer container\n  When the programme stops, follow the "
       "instructions\n\n  $ ./vorlasdk up\n\t\n\t",
       P::Workstation, "Up", "Start the developer container",
       [](const Invocation& i) { Up(i.session, i.options.Secret, i.args); }, 0, {}},
      {"virtualServiceRegen", "vsr", "regen", "vsr", "  Regenerate api routes",
       "If you need to add and modify the Endpoints only, edit the route table and use this "
       "command.\n\n  $ ./vorlasdk vsr\n\t  \n\t",
       P::TokenAware, "Virtual Service Regenerator", "Regenerate api routes",
       [](const Invocation& i) {
         // Gets the same three arguments as ConfigMapRegen and MetadataRegen. Its options mix
         // theirs: the pipeline as for metadataRegen, the design question as for configMapRegen,
         // and no container.
         VirtualServiceRegen(i.session, i.options.Verbose, &i.answers);
       }, 1,
       {kCluster, kEnv, kPipeline, kMs, kPublishDesign, kYes}},
  };
}

}  // namespace

// The first text of each pair is the key that table entries carry in their third field. doctor,
// envstatus and httpd have an empty key and so match none of these groups.
const std::vector<CommandGroup>& commandGroups() {
  static const std::vector<CommandGroup> groups = {{"dev", "Developer Commands"},
                                                   {"app", "Application Manager"},
                                                   {"ops", "Operations Commands"},
                                                   {"regen", "Regenerate Commands"}};
  return groups;
}

// Built on the first call; later calls return the same vector. Since it is constant and lives
// until the program ends, pointers into it stay valid: findCommand returns one, and each
// AnswerSlot in the parser keeps one.
const std::vector<CommandSpec>& commandTable() {
  static const std::vector<CommandSpec> table = [] {
    // Still open to change here, before the constant table takes it over. The tenant goes to the
    // end of an entry's options: mergeToMaster has {kMs, kYes} and ends with {kMs, kYes, kTenant},
    // and up, which lists none, gets kTenant alone.
    std::vector<CommandSpec> commands = buildTable();
    // Every command that logs in may be asked its tenant at the login.
    for (auto& spec : commands)
      if (spec.prologue != Prologue::None) spec.answers.push_back(kTenant);
    return commands;
  }();
  return table;
}

// Returns the first entry in table order whose name or alias equals the text exactly, case
// included. An empty alias is left out of the comparison; otherwise an empty text would find
// httpd.
const CommandSpec* findCommand(std::string_view nameOrAlias) {
  for (const auto& spec : commandTable())
    if (spec.name == nameOrAlias || (!spec.alias.empty() && spec.alias == nameOrAlias)) return &spec;
  return nullptr;
}

// Colours the short name alone. The gap after it is part of the description, padded by hand to a
// common column: "dl" with three spaces and "cmr" with two both put the text after five
// characters. A new entry has to keep that count.
std::string summaryOf(const CommandSpec& spec, const SummaryColors& colors) {
  // httpd has no short name, so its description comes back plain, without an empty pair of colour
  // codes.
  if (spec.shortName.empty()) return std::string(spec.description);
  return colors.yellow + std::string(spec.shortName) + colors.reset + std::string(spec.description);
}

}  // namespace vorla::cli
