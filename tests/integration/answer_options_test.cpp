// The questions of the job commands, envstatus, deploymentLog and
// sprintOperations, and the login's tenant, answered by name on the command
// line, run through the parser and the prologue against the platform
// simulator: every answer given (nothing asked, no terminal, the same requests
// as the interactive run), a name that matches no row, a partial set, and the
// command line an interactive run prints to run it again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <functional>
#include <optional>

#include "cli/command_line.h"
#include "console/colors.h"
#include "session/login.h"
#include "session/flag_map.h"
#include "support/console_capture.h"
#include "support/job_platform.h"
#include "support/job_scenario.h"

using namespace vorla;
using nlohmann::json;
using test::JobPlatform;
using test::pick;
using test::yes;

namespace {

// Two clusters, four stages, two microservices, two dockers, one tag, three
// pipelines, two builds, a QA build of msOrders and the market place; qa of
// msSettings is locked.
json platformData() {
  // Row order is part of the test data: pick(n) in the cases counts the rows from 0, and the
  // "Available:" messages list the names in this order. Each row has a code and a shown name that
  // differ somewhere, such as ALPHA and Alpha cluster, so a case can tell which of the two was
  // matched and which was sent. The lock key joins cluster, environment and microservice codes, so
  // msSettings in the qa of GKE is not locked.
  json d = json::parse(R"({
    "users": [{"login": "mario.rossi@vorla.it", "token": "sess-token"}],
    "clusters": [
      {"cluster": "ALPHA", "clusterDescr": "Alpha cluster", "profile": 1, "dominioStage": "stage.alpha"},
      {"cluster": "GKE", "clusterDescr": "GKE", "profile": 1, "dominioStage": "stage.gke"}],
    "environments": {"*": [
      {"codiceEnv": "int", "descEnv": "int", "swBuild": "1", "swProdStage": "0"},
      {"codiceEnv": "qa", "descEnv": "Stage qa", "swBuild": "0", "swProdStage": "0"},
      {"codiceEnv": "uat", "descEnv": "uat", "swBuild": "0", "swProdStage": "1"},
      {"codiceEnv": "demo", "descEnv": "it's demo", "swBuild": "0", "swProdStage": "1"}]},
    "microservices": {"*": [
      {"nome": "mssettings", "microserv": "msSettings", "cluster": "ALPHA", "group": "G-KEEPUP"},
      {"nome": "msorders", "microserv": "msOrders", "cluster": "ALPHA", "group": "G-KEEPUP"}]},
    "dockers": {"*": [
      {"nome": "ms-settings-api", "gitRepo": "repo/api", "descrizione": "the api"},
      {"nome": "ms-settings-db", "gitRepo": "repo/db", "descrizione": "the db"}]},
    "tags": {"*": [{"name": "v1.2.0", "build": "21032302", "team": "KEEPUP", "sprint": "S12"}]},
    "pipelines": [
      {"swBuild": "0", "code": "PRM", "description": "Promote only"},
      {"swBuild": "0", "code": "BPRM", "description": "Build and promote"},
      {"swBuild": "1", "code": "HBLD", "description": "Hotfix build"}],
    "locks": {"ALPHA/qa/msSettings": "1"},
    "sprintBranches": {"G-KEEPUP": {"currentSprintBranchMs": {"branch": "KEEPUP-sprint-12"}, "team": "KEEPUP"}},
    "marketPlace": {"cluster": "MARKET", "customer": "Vorla", "profile": 1, "tenant": "MKT",
                    "clusterToken": "market-token"}
  })");
  // The outer braces make an array with one object in it, and the value of "tag" stays JSON text
  // inside a string, not a parsed array.
  d["tagQuality"]["msOrders"] = {{{"tag", R"([{"docker":"orders-api","versione":"3.1","tag":"v3.1.0"}])"},
                                  {"istanza", "alpha-qa-keepup-msorders"}, {"versione", "3.1"},
                                  {"gitRepo", "repo"}, {"docker", "orders-api"}}};
  // One pair in double braces becomes an object, here with "*" as its key. In the version list
  // pick(0) is 21032302 and pick(1) is 21040101, which the expected --pod-version values rely on.
  d["versionLists"] = {{"*", json::parse(R"([{"version": "21032302", "enviro": "qa"},
                                             {"version": "21040101", "enviro": "qa"}])")}};
  // A single string in braces becomes an array of one string, not a plain string.
  d["podLog"] = {"starting the db\n"};
  d["sprintOps"] = {"_##START##_ creating branch", "branch S13 created", "_##STOP##_", "_##ENDJOB##_"};
  return d;
}

// The devops methods and REST paths a command may call.
const char* const kMethods[] = {"ClusterList",   "EnvironList",  "MicroserviceList", "EnvironmentStatus",
                                "DockerList",    "TagListDocker", "PipelineList",    "CurrentSprintBranch",
                                "TagQuality",    "PodLog",        "SprintOpsStart"};
// Besides the chat messages, the requests of these two tables are what a test can see. A command
// that calls another method or path needs it added here, or two runs that differ in it still
// compare equal. The names a case looks up in the requests must be here too, because operator[] on
// a const json needs a key that exists.
const char* const kPaths[] = {"/api/v4/devops/promoteVersionList", "/api/v4/devops/setJob",
                              "/api/v4/devops/getMarketPlaceClusterDetails"};

// Every request the simulator recorded, by method and path, in order.
json requestsOf(const JobPlatform& platform) {
  // Starts as null and turns into an object at the first key. The order is kept within one method
  // or path, but not between two of them, so a comparison does not notice two different methods
  // changing places.
  json all;
  for (const char* method : kMethods) all[method] = platform.grpc(method);
  for (const char* path : kPaths) {
    // A path that saw no request still gets its key, with an empty array, so that size() and
    // empty() can be asked of it.
    json bodies = json::array();
    for (const auto& request : platform.rest(path)) bodies.push_back(request["body"]);
    all[path] = bodies;
  }
  // Set before the loop so that the key exists in a run that sent no message; tests read it
  // through a const json.
  all["chat"] = json::array();
  // Just the query of the message is kept, so a difference elsewhere in a chat request goes
  // unnoticed.
  for (const auto& message : platform.chat()) all["chat"].push_back(message["query"]);
  return all;
}

// The body of setJob is recorded as text, so it is parsed a second time here. Needs a run that
// queued a job, as it reads the first request without looking at the count.
json jobBodyOf(const json& requests) {
  return json::parse(requests["/api/v4/devops/setJob"][0].get<std::string>());
}

// What one run leaves behind for the checks. The status is compared as an optional, so a run that
// yields no status fails the check instead of passing for 0.
struct CommandRun {
  std::optional<int> status;
  // Colours are already stripped, so the cases can search for plain text.
  std::string out;
  json requests;
};

// The tenants of an account that has a choice at the login.
const std::vector<Tenant> kTenants = {{"T01", "1", "First tenant"}, {"T02", "0", "Second tenant"}};

// Runs the command line through the parser and the prologue, logged in as the
// job session, with the keys typed and standard output a terminal or not.
// With tenants the login offers kTenants, chosen as the real login chooses.
// change: alters the platform's data first.
CommandRun runCommandLine(const std::vector<std::string>& args, const std::string& keys = "",
                   bool terminal = false, bool tenants = false,
                   const std::function<void(json&)>& change = nullptr) {
  // Built anew for each call, so that what change alters in one run cannot reach the next.
  json data = platformData();
  // Has to come before the platform is built from the data. An empty std::function tests as false,
  // which is how most cases leave the data as it is.
  if (change) change(data);
  JobPlatform platform(data, {}, "int");
  console::initColors();
  const console::ColorTable& colors = console::commandColors();
  cli::CommandLine commandLine(cli::SummaryColors{colors.Yellow, colors.Reset});
  cli::CommandEnv env;
  // Stands in for the real login and looks at none of the credentials; what it uses is the answer,
  // which carries the tenant given or to be asked for.
  env.login = [tenants](const std::string&, const std::string&, const std::string&, bool, const Tenant&,
                        TenantAnswer* answer) {
    LoginRes session = test::jobSession();
    session.Err = "0";
    // answeredTenant yields an index into kTenants, and the session keeps that one tenant. An
    // unknown name or a missing answer ends the run in this call, before the command sends
    // anything, as the cases with T02 and without --tenant check. Without tenants the answer is
    // not touched and no tenant is asked for.
    if (tenants) session.Tenants = {kTenants[answeredTenant(kTenants, *answer)]};
    return session;
  };
  env.checkExecutable = [] { return std::string(); };
  // Calls the command's own run function, so the real questions and requests are exercised, with
  // nothing but the login and the executable check replaced.
  env.implementation = [](const cli::CommandSpec& spec, const cli::Invocation& i) { spec.run(i); };
  CommandRun run;
  {
    // The keys are the whole input: once they are used up, the next question meets the end of the
    // input. That is how an empty string shows that a run asks nothing.
    test::ConsoleCapture console(keys, terminal);
    // The command can end the run from deep inside a question. Wrapping Execute turns that into a
    // status, so the output and the requests can still be read afterwards.
    run.status = test::exitStatusOf([&] { commandLine.Execute(args, env); });
    run.out = test::stripAnsi(console.out());
  }
  // The flags outlive the run, and several tests make two or three runs in one process. Without
  // this reset, an option such as --cluster from one run could answer a question of the next.
  setFlagMap({});
  // Read while the platform still exists, and copied into the result, since the platform goes away
  // on return.
  run.requests = requestsOf(platform);
  return run;
}

// The words of a command line as bash splits it (blanks, single quotes,
// backslashes, and $'...' with its \\, \' and \xHH escapes).
std::vector<std::string> shellWords(const std::string& line) {
  // Reads the line one character at a time with three states. For example --env 'it'\''s demo'
  // gives two words, --env and it's demo: the quoted part, the escaped quote and the second quoted
  // part touch each other, so they join into one word.
  std::vector<std::string> words;
  std::string word;
  // inWord is kept apart from word being empty, because '' is a word with no characters and must
  // still be passed on as an argument.
  bool inWord = false, quoted = false, escaped = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Looked for before the other cases, or the $ would be taken as an ordinary character and the
    // quote after it as a plain one. Inside single quotes or after a backslash the pair has no
    // special meaning. At the last character compare sees just one character and does not match.
    if (!quoted && !escaped && line.compare(i, 2, "$'") == 0) {
      inWord = true;
      // Skips the two opening characters and stops on the closing quote. An escaped quote does not
      // stop it, since the branch below steps over the character after the backslash.
      for (i += 2; i < line.size() && line[i] != '\''; ++i) {
        // A backslash that is the last character of the line has nothing to escape and is kept as
        // it is.
        if (line[i] != '\\' || i + 1 == line.size()) {
          word += line[i];
        } else if (line[i + 1] == 'x') {
          // Takes exactly two hex digits and adds one byte, so $'ns\xc2\x85qa' gives back the two
          // bytes c2 and 85 between ns and qa. The cast brings values above 7f into a char.
          word += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
          // Three steps here and one from the loop pass the four characters of \x09.
          i += 3;
        } else {
          word += line[++i];
        }
      }
      // i is on the closing quote, which the outer loop then steps over; falling through would
      // read it as the start of a new quoted part. inWord stays set, so text right after the quote
      // belongs to the same word.
      continue;
    }
    if (escaped) {
      // The character is taken literally, even a blank or a quote. inWord was set when the
      // backslash was read.
      word += c, escaped = false;
    } else if (quoted) {
      // Within single quotes a backslash is an ordinary character, as in bash, so the closing
      // quote is the one thing looked for.
      if (c == '\'') quoted = false;
      else word += c;
    } else if (c == '\'') {
      quoted = inWord = true;
    } else if (c == '\\') {
      escaped = inWord = true;
    } else if (c == ' ') {
      // The test keeps several blanks in a row, or a blank at the start, from adding empty words.
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c, inWord = true;
    }
  }
  // The last word has no blank after it to end it, so it is added here.
  if (inWord) words.push_back(word);
  return words;
}

// The arguments of the printed line "Run it again without questions: vorlasdk ...".
std::vector<std::string> rerunArgs(const std::string& out) {
  // The program name is part of the lead, so the words returned start with the command, the form
  // runCommandLine takes.
  const std::string lead = "Run it again without questions: vorlasdk ";
  const size_t at = out.find(lead);
  // With no such line the result is empty, and the run made from it has no command to repeat.
  if (at == std::string::npos) return {};
  const size_t end = out.find('\n', at);
  // The length is counted from the end of the lead to the line end. If the output stops without a
  // newline, end is npos, the length comes out huge and substr cuts it at the end of the text.
  return shellWords(out.substr(at + lead.size(), end - at - lead.size()));
}

// Recognises questions by their wording: "Choose a" also covers "Choose an Environment" and
// "Choose a docker". A question worded in a new way has to be added to this list to be noticed.
void expectNothingAsked(const CommandRun& run, const std::string& name) {
  for (const char* question : {"[y/N]", "Choose a", "Select Microservice", "Choose a Tenant"})
    EXPECT_EQ(run.out.find(question), std::string::npos) << name << " asked " << question << "\n"
                                                         << run.out;
}

// The cases fill the members by position and leave the last ones to their defaults, so a case that
// sets tenants must write job first, and one that sets change must write both.
struct Interactive {
  const char* name;
  std::vector<std::string> args;  // the command and what it is given
  std::string keys;               // the answers typed
  // Without the lead text. It shows the full command name even when an alias such as pro was
  // typed, options such as --canary that were given first, then the answers in the order of the
  // questions. --yes comes after them even when it was given at the start, and --tenant comes last
  // of all.
  std::string rerun;              // the line printed to run it again
  bool job = true;                // queues a job; false: switches a lock
  bool tenants = false;           // the login offers kTenants
  // Applied to each of the three runs of a case, so that they meet the same platform.
  std::function<void(json&)> change = nullptr;  // alters the platform's data
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in its
// messages, in place of the raw bytes of the struct.
void PrintTo(const Interactive& c, std::ostream* os) { *os << c.name; }

class RunAgainTest : public ::testing::TestWithParam<Interactive> {};

// The interactive run prints its command line on a terminal; run with no
// terminal and no keys, that line asks nothing and sends the same requests.
TEST_P(RunAgainTest, PrintedLineRepeatsTheRequests) {
  const Interactive& c = GetParam();
  // Must be a terminal, because the line to run it again is printed on a terminal and not into a
  // pipe.
  const CommandRun asked = runCommandLine(c.args, c.keys, true, c.tenants, c.change);
  // Fatal, since the later checks compare with this run and would mean nothing if it had failed.
  ASSERT_EQ(asked.status, std::optional<int>(0)) << c.name << "\n" << asked.out;
  // The newline at the end makes the whole line count: an option too many after the expected ones
  // fails as well.
  EXPECT_NE(asked.out.find("Run it again without questions: " + c.rerun + "\n"), std::string::npos)
      << c.name << "\n" << asked.out;
  if (c.job) {
    EXPECT_EQ(asked.requests["/api/v4/devops/setJob"].size(), 1u) << c.name;
  } else {
    // An interactive switch reads the status first and then toggles it, so two requests are
    // expected. The check is fatal because the next line reads the second one.
    ASSERT_EQ(asked.requests["EnvironmentStatus"].size(), 2u) << c.name;
    EXPECT_EQ(asked.requests["EnvironmentStatus"][1].value("action", ""), "TOGGLE") << c.name;
  }

  // Runs the words taken from the printed line, not the expected text, so the quoting is tested by
  // reading it back. For 'Alpha cluster' the parser must get one argument with the blank inside.
  const CommandRun again = runCommandLine(rerunArgs(asked.out), "", false, c.tenants, c.change);
  EXPECT_EQ(again.status, std::optional<int>(0)) << c.name << "\n" << again.out;
  expectNothingAsked(again, c.name);
  EXPECT_EQ(again.out.find("Run it again"), std::string::npos) << c.name;
  // Compares the reads as well as the job, so a run that skips a list or loads one twice fails
  // even when it queues the same job.
  EXPECT_EQ(again.requests, asked.requests) << c.name;

  // Piped output: the same interactive run prints no line to run it again.
  const CommandRun piped = runCommandLine(c.args, c.keys, false, c.tenants, c.change);
  EXPECT_EQ(piped.out.find("Run it again"), std::string::npos) << c.name;
  // The missing line must be the one difference: the answers typed into a pipe still lead to the
  // same requests.
  EXPECT_EQ(piped.requests, asked.requests) << c.name;
}

// The keys follow the order of the questions. PromoteQaPastTheLock picks Alpha cluster, Stage qa
// and msSettings, says yes to the lock, picks the second version, 21040101, and confirms. In a
// container list row 0 ends the choice and the containers start at 1:
// PromoteIntBuildsTwoContainers types pick(2), pick(1), pick(0) and gets ms-settings-db, then
// ms-settings-api, in the order chosen. The regen commands for metadata and virtual services ask
// for the pipeline before the microservice, so their picks are in that order.
INSTANTIATE_TEST_SUITE_P(
    Commands, RunAgainTest,
    ::testing::Values(
        Interactive{"PromoteQaPastTheLock", {"promote"},
                    pick(0) + pick(1) + pick(0) + yes + pick(1) + yes,
                    "vorlasdk promote --cluster 'Alpha cluster' --env 'Stage qa' --ms msSettings "
                    "--ignore-lock --pod-version 21040101 --yes"},
        Interactive{"PromoteIntBuildsTwoContainers", {"pro", "--canary"},
                    pick(1) + pick(0) + pick(1) + pick(2) + pick(1) + pick(0) + test::no + yes,
                    "vorlasdk promote --canary --cluster GKE --env int --ms msOrders "
                    "--container ms-settings-db --container ms-settings-api --no-publish-design "
                    "--yes"},
        Interactive{"PromoteUatAsksThePipeline", {"promote"},
                    pick(0) + pick(2) + pick(1) + pick(1) + pick(0) + yes,
                    "vorlasdk promote --cluster 'Alpha cluster' --env uat --ms msOrders "
                    "--pipeline 'Build and promote' --pod-version 21032302 --yes"},
        Interactive{"PromoteQuotesAnEnvironmentWithAQuote", {"promote"},
                    pick(1) + pick(3) + pick(0) + pick(0) + yes,
                    "vorlasdk promote --cluster GKE --env 'it'\\''s demo' --ms msSettings "
                    "--pod-version 21032302 --yes"},
        Interactive{"HotfixBuildsFromATag", {"hot"},
                    pick(0) + pick(1) + pick(1) + pick(1) + pick(0) + pick(0) + yes,
                    "vorlasdk hotfix --cluster 'Alpha cluster' --env 'Stage qa' --ms msOrders "
                    "--container ms-settings-api --tag v1.2.0 --yes"},
        Interactive{"PromoteAppPublishesTheDesign", {"promoteApp"},
                    pick(0) + pick(1) + pick(1) + pick(0) + yes + yes,
                    "vorlasdk promoteApp --cluster 'Alpha cluster' --env 'Stage qa' --app msOrders "
                    "--pod-version 21032302 --publish-design --yes"},
        Interactive{"MetadataRegenAsksThePipeline", {"mtr"},
                    pick(0) + pick(1) + pick(0) + pick(1) + yes,
                    "vorlasdk metadataRegen --cluster 'Alpha cluster' --env 'Stage qa' "
                    "--pipeline 'Promote only' --ms msOrders --yes"},
        Interactive{"VirtualServiceRegenPublishesInInt", {"vsr"},
                    pick(1) + pick(0) + pick(1) + pick(0) + yes + yes,
                    "vorlasdk virtualServiceRegen --cluster GKE --env int --pipeline 'Build and "
                    "promote' --ms msSettings --publish-design --yes"},
        Interactive{"ConfigMapRegenWithAContainer", {"cmr"},
                    pick(0) + pick(0) + pick(0) + pick(2) + pick(0) + test::no + yes,
                    "vorlasdk configMapRegen --cluster 'Alpha cluster' --env int --ms msSettings "
                    "--container ms-settings-db --no-publish-design --yes"},
        Interactive{"MergeToMasterOfTheQaBuild", {"mtm"}, pick(1) + yes,
                    "vorlasdk mergeToMaster --ms msOrders --yes"},
        Interactive{"MigrateWithATypedNamespace", {"mig"}, pick(1) + pick(0) + "it's-ns\r" + yes,
                    "vorlasdk migrate --cluster GKE --ms msSettings --namespace 'it'\\''s-ns' --yes"},
        Interactive{"PromoteGivenYesAsksTheRest", {"promote", "--yes"},
                    pick(1) + pick(1) + pick(1) + pick(0),
                    "vorlasdk promote --cluster GKE --env 'Stage qa' --ms msOrders "
                    "--pod-version 21032302 --yes"},
        Interactive{"EnvstatusGivenTheStatusAsksTheRest", {"env", "--set-status", "lock"},
                    pick(1) + pick(0) + pick(1),
                    "vorlasdk envstatus --cluster GKE --env int --ms msOrders --set-status lock",
                    false},
        Interactive{"EnvstatusUnlocks", {"env"}, pick(0) + pick(1) + pick(0) + yes,
                    "vorlasdk envstatus --cluster 'Alpha cluster' --env 'Stage qa' --ms msSettings "
                    "--set-status unlock", false},
        Interactive{"EnvstatusLocks", {"envstatus"}, pick(1) + pick(0) + pick(1) + yes,
                    "vorlasdk envstatus --cluster GKE --env int --ms msOrders --set-status lock", false},
        Interactive{"TheTenantChosenAtTheLoginComesLast", {"mtm"}, pick(1) + pick(1) + yes,
                    "vorlasdk mergeToMaster --ms msOrders --yes --tenant 'Second tenant'", true, true},
        Interactive{"AGivenTenantIsCarriedToo", {"mtm", "--tenant", "Second tenant"}, pick(1) + yes,
                    "vorlasdk mergeToMaster --ms msOrders --yes --tenant 'Second tenant'", true, true},
        // Control characters in names the server lists and in a typed value: the
        // shell reads the line back byte for byte, the terminal gets none raw.
        Interactive{"ControlCharactersInNamesAreQuotedForTheShell", {"promote"},
                    pick(0) + pick(1) + pick(0) + yes + pick(1) + yes,
                    "vorlasdk promote --cluster $'Alpha\\x09cluster' --env $'Stage qa\\x1b[2J' --ms msSettings "
                    "--ignore-lock --pod-version 21040101 --yes",
                    true, false,
                    [](json& d) {
                      // Row 0 is the one the first pick(0) chooses. Its tab has to come out as
                      // \x09 in the printed line and be turned back into a tab by shellWords for
                      // the name to match.
                      d["clusters"][0]["clusterDescr"] = "Alpha\tcluster";
                      // Row 1 is the one the keys choose. Printed raw, this sequence would clear
                      // the terminal's screen.
                      d["environments"]["*"][1]["descEnv"] = "Stage qa\x1b[2J";
                    }},
        Interactive{"AControlCharacterTypedIsQuotedToo", {"mig"}, pick(1) + pick(0) + "ns\xc2\x85qa\r" + yes,
                    "vorlasdk migrate --cluster GKE --ms msSettings --namespace $'ns\\xc2\\x85qa' --yes"}));

// Two rows that show the same name: one named on the command line picks none
// and ends before anything is sent; one chosen in the list queues its job
// but prints, in place of the line to run it again, why no name repeats it.
struct Shared {
  const char* name;
  std::vector<std::string> args;
  std::string keys;
  int status;
  // Looked for anywhere in the output, unlike the last line an Unanswered case expects.
  std::string shown;
  // Also decides what else is checked: false, that the run stopped at the cluster; true, that the
  // job is for the second row.
  bool queued;
};

void PrintTo(const Shared& c, std::ostream* os) { *os << c.name; }

class SharedNameTest : public ::testing::TestWithParam<Shared> {};

TEST_P(SharedNameTest, NeverRepeatsAnotherRow) {
  const Shared& c = GetParam();
  // Renames the second cluster, GKE, to the name of the first. The codes still differ, so the job
  // body shows which row was really used.
  const auto twoAlphas = [](json& d) { d["clusters"][1]["clusterDescr"] = "Alpha cluster"; };
  // Run on a terminal, where the line to run it again would normally be printed, so its absence
  // comes from the shared name and not from piped output.
  const CommandRun run = runCommandLine(c.args, c.keys, true, false, twoAlphas);
  EXPECT_EQ(run.status, std::optional<int>(c.status)) << c.name << "\n" << run.out;
  EXPECT_NE(run.out.find(c.shown), std::string::npos) << c.name << "\n" << run.out;
  EXPECT_EQ(run.out.find("Run it again"), std::string::npos) << c.name << "\n" << run.out;
  EXPECT_EQ(run.requests["/api/v4/devops/setJob"].size(), c.queued ? 1u : 0u) << c.name;
  if (!c.queued) {
    // The environments are loaded once the cluster is known, so no such request means that the run
    // ended at the cluster.
    EXPECT_TRUE(run.requests["EnvironList"].empty()) << c.name;
  } else {
    // The keys choose the second row. ALPHA here would mean that the choice went through the
    // shared name and landed on the first row.
    EXPECT_EQ(jobBodyOf(run.requests).value("cluster", ""), "GKE") << c.name << ": the row chosen";
  }
}

// The message counts rows from 1 while pick counts from 0, so "rows 1 and 2" are pick(0) and
// pick(1). In the second case the keys choose row 2, Stage qa, msOrders and version 21032302; the
// lock does not come up, as it is on msSettings in ALPHA.
INSTANTIATE_TEST_SUITE_P(
    Commands, SharedNameTest,
    ::testing::Values(
        Shared{"GivenNameOfTwoRows", {"promote", "--cluster", "Alpha cluster", "--env", "int"}, "", 1,
               "'Alpha cluster' names 2 clusters: rows 1 and 2, which no name tells apart\n", false},
        Shared{"ChosenRowSharesItsName", {"promote"}, pick(1) + pick(1) + pick(1) + pick(0) + yes, 0,
               "This run cannot be repeated by name: 'Alpha cluster' names 2 clusters\n", true}));

// A question that no one can answer (the input at its end, no terminal, no
// option) ends with status 1 and names the option that answers it; nothing
// is sent after it. A piped answer before the end is taken as typed.
struct Unanswered {
  const char* name;
  std::vector<std::string> args;
  std::string keys;   // piped before the end of the input
  // May start in the middle of the line, but has to reach the end of the output, newline included.
  std::string shown;  // the last line
  // Has to be a name that requestsOf records: one from kMethods or kPaths, or "chat". Best is the
  // first request that would follow the unanswered question.
  const char* notSent;  // a method or path that must see no request
  bool tenants = false;
};

void PrintTo(const Unanswered& c, std::ostream* os) { *os << c.name; }

class UnansweredTest : public ::testing::TestWithParam<Unanswered> {};

TEST_P(UnansweredTest, EndsWithStatusOneNamingTheOption) {
  const Unanswered& c = GetParam();
  const CommandRun run = runCommandLine(c.args, c.keys, false, c.tenants);
  EXPECT_EQ(run.status, std::optional<int>(1)) << c.name << "\n" << run.out;
  // Searches from the end, because the same text could also appear earlier and the check below is
  // about the last place.
  const size_t at = run.out.rfind(c.shown);
  // Fatal, because adding to npos below would wrap around and give a meaningless position.
  ASSERT_NE(at, std::string::npos) << c.name << "\n" << run.out;
  EXPECT_EQ(at + c.shown.size(), run.out.size()) << c.name << ": not the last line\n" << run.out;
  // "Bye" is what a run prints when the user answers no, and it ends with 0. A question without an
  // answer must not pass for a no.
  EXPECT_EQ(run.out.find("Bye"), std::string::npos) << c.name;
  EXPECT_TRUE(run.requests[c.notSent].empty()) << c.name << ": " << run.requests[c.notSent];
  EXPECT_TRUE(run.requests["/api/v4/devops/setJob"].empty()) << c.name;
}

// Each case gives the answers up to one question and leaves that one open. TheLockedEnvironment
// has --yes and still stops, since the lock is answered by --ignore-lock alone.
// AListAfterAPipedAnswer uses its one key on Alpha cluster and then finds the input at its end at
// the environments, so MicroserviceList must stay empty.
INSTANTIATE_TEST_SUITE_P(
    Questions, UnansweredTest,
    ::testing::Values(
        Unanswered{"TheLockedEnvironment",
                   {"promote", "--cluster", "Alpha cluster", "--env", "Stage qa", "--ms", "msSettings", "--yes"},
                   "", "The environment is locked: give --ignore-lock to go on\n", "/api/v4/devops/promoteVersionList"},
        Unanswered{"TheLastConfirmation",
                   {"promote", "--cluster", "GKE", "--env", "Stage qa", "--ms", "msOrders", "--pod-version",
                    "21032302"},
                   "", "\"Are you sure to proceed\" has no answer: give --yes to go on\n", "chat"},
        Unanswered{"TheFirstList", {"promote"}, "", "No cluster was chosen: give --cluster to go on\n",
                   "EnvironList"},
        Unanswered{"AListAfterAPipedAnswer", {"promote"}, pick(0),
                   "No environment was chosen: give --env to go on\n", "MicroserviceList"},
        Unanswered{"TheContainers", {"promote", "--cluster", "GKE", "--env", "int", "--ms", "msOrders"}, "",
                   "No container was chosen: give --container to go on\n", "chat"},
        Unanswered{"ThePublication",
                   {"cmr", "--cluster", "Alpha cluster", "--env", "int", "--ms", "msSettings", "--container",
                    "ms-settings-db"},
                   "", "has no answer: give --publish-design to go on\n", "chat"},
        Unanswered{"TheTypedNamespace", {"mig", "--cluster", "GKE", "--ms", "msSettings"}, "",
                   "\"Namespace destination\" has no answer: give --namespace to go on\n", "chat"},
        Unanswered{"TheLockSwitch", {"env", "--cluster", "Alpha cluster", "--env", "Stage qa", "--ms", "msSettings"},
                   "", "\"Do you want to UNLOCK this environment\" has no answer: give --set-status to go on\n",
                   "chat"},
        Unanswered{"TheLogFollow", {"dl", "--cluster", "GKE", "--env", "int", "--ms", "msOrders", "--container",
                                    "ms-settings-db"},
                   "", "\"Do you want to proceed - To stop the log stream, press [ctrl]+c\" has no answer: give "
                       "--yes to go on\n", "PodLog"},
        Unanswered{"TheSprintJob", {"so"}, "", "\"Are you sure to proceed\" has no answer: give --yes to go on\n",
                   "SprintOpsStart"},
        Unanswered{"TheTenantAtTheLogin", {"mtm"}, "", "No tenant was chosen: give --tenant to go on\n",
                   "MicroserviceList", true}));

struct Given {
  const char* name;
  std::vector<std::string> args;
  std::string keys;                // typed for the questions left
  int status;
  std::vector<std::string> shown;  // in this order
  // When false, the chat must have received nothing either.
  bool queued;
  // Further checks on the requests, for the cases where the status and output do not tell enough;
  // left empty otherwise.
  std::function<void(const json& requests)> check = nullptr;
  bool tenants = false;  // the login offers kTenants
};

void PrintTo(const Given& c, std::ostream* os) { *os << c.name; }

class GivenAnswersTest : public ::testing::TestWithParam<Given> {};

TEST_P(GivenAnswersTest, AsksOnlyWhatIsNotGiven) {
  const Given& c = GetParam();
  // No terminal even when keys are given: questions left open are then answered from the piped
  // input.
  const CommandRun run = runCommandLine(c.args, c.keys, false, c.tenants);
  EXPECT_EQ(run.status, std::optional<int>(c.status)) << c.name << "\n" << run.out;
  test::expectInOrder(run.out, c.shown, c.name);
  // With no keys, the run either had each answer it needed or stopped at a wrong name, so in both
  // cases no question may appear.
  if (c.keys.empty()) expectNothingAsked(run, c.name);
  EXPECT_EQ(run.requests["/api/v4/devops/setJob"].size(), c.queued ? 1u : 0u) << c.name;
  if (!c.queued) {
    EXPECT_TRUE(run.requests["chat"].empty()) << c.name;
  }
  if (c.check) c.check(run.requests);
}


// A name must equal the shown one exactly: INT is not int, and version 1 is not taken as the start
// of another. Codes do not count either: mssettings is the instance name of msSettings, and T02 is
// the code of Second tenant. Several cases stop at the wrong name and check that the next request
// was not sent. LockNotIgnoredIsAsked shows that --yes answers the last confirmation but not the
// lock, and that a typed no ends with status 0.
INSTANTIATE_TEST_SUITE_P(
    Commands, GivenAnswersTest,
    ::testing::Values(
        Given{"UnknownClusterEndsBeforeAnyOtherQuestion",
              {"promote", "--cluster", "GKE2", "--env", "int"}, "", 1,
              {"No cluster named 'GKE2'. Available: Alpha cluster, GKE\n"}, false,
              [](const json& r) { EXPECT_TRUE(r["EnvironList"].empty()); }},
        Given{"UnknownEnvironment", {"hotfix", "--cluster", "GKE", "--env", "INT"}, "", 1,
              {"No environment named 'INT'. Available: int, Stage qa, uat, it's demo\n"}, false},
        Given{"UnknownMicroserviceIsNotMatchedByInstanceName",
              {"promote", "--cluster", "GKE", "--env", "int", "--ms", "mssettings"}, "", 1,
              {"No microservice named 'mssettings'. Available: msSettings, msOrders\n"}, false},
        Given{"UnknownContainerAfterAGoodOne",
              {"promote", "--cluster", "GKE", "--env", "int", "--ms", "msOrders", "--container",
               "ms-settings-api", "--container", "api"},
              "", 1,
              {"No container named 'api'. Available: ms-settings-api, ms-settings-db\n"}, false},
        Given{"UnknownVersionQueuesNothing",
              {"promote", "--cluster", "GKE", "--env", "Stage qa", "--ms", "msOrders",
               "--pod-version", "1", "--yes"},
              "", 1, {"No version named '1'. Available: 21032302, 21040101\n"}, false},
        Given{"UnknownTag",
              {"hotfix", "--cluster", "GKE", "--env", "int", "--ms", "msOrders", "--container",
               "ms-settings-db", "--tag", "v9"},
              "", 1, {"No tag named 'v9'. Available: v1.2.0\n"}, false},
        Given{"UnknownStatus",
              {"envstatus", "--cluster", "GKE", "--env", "int", "--ms", "msOrders",
               "--set-status", "locked"},
              "", 1, {"No status named 'locked'. Available: lock, unlock\n"}, false,
              [](const json& r) { EXPECT_EQ(r["EnvironmentStatus"].size(), 1u); }},
        Given{"PartialSetAsksTheRest",
              {"promote", "--cluster", "Alpha cluster", "--ms", "msOrders"},
              pick(1) + pick(1) + yes, 0,
              {"ClusterDescr:   Alpha cluster", "Choose an Environment", "Environment:   Stage qa",
               "Microservice:   msOrders", "Select Microservice (POD) Version",
               "Are you sure to proceed [y/N]: y", "The job has been loaded successfully"},
              true,
              [](const json& r) {
                // The keys answer what was not given: pick(1) is Stage qa, the next pick(1) is the
                // second version, and yes confirms. A given name must not use up a key, or the
                // picks would shift by one question.
                EXPECT_EQ(jobBodyOf(r).value("versione", ""), "21040101");
                // The option gave the shown name, Alpha cluster; the job carries the code of that
                // row.
                EXPECT_EQ(jobBodyOf(r).value("cluster", ""), "ALPHA");
              }},
        Given{"LockNotIgnoredIsAsked",
              {"promote", "--cluster", "Alpha cluster", "--env", "Stage qa", "--ms", "msSettings",
               "--yes"},
              test::no, 0, {"This environment is LOCKED, do you want to proceed anyway [y/N]: n",
                            "\nBye\n"},
              false},
        Given{"NoYesAsksTheConfirmation",
              {"promote", "--cluster", "GKE", "--env", "Stage qa", "--ms", "msOrders",
               "--pod-version", "21032302"},
              test::no, 0, {"Version:   21032302", "Are you sure to proceed [y/N]: n", "\nBye\n"},
              false},
        Given{"AlreadyUnlockedChangesNothing",
              {"envstatus", "--cluster", "GKE", "--env", "int", "--ms", "msOrders",
               "--set-status", "unlock"},
              "", 0, {"The Status is UNLOCK", "\nBye\n"}, false,
              [](const json& r) { EXPECT_EQ(r["EnvironmentStatus"].size(), 1u); }},
        Given{"HotfixGivenEverythingNeedsNoTerminal",
              {"hotfix", "--cluster", "GKE", "--env", "uat", "--ms", "msSettings", "--container",
               "ms-settings-db", "--pipeline", "Hotfix build", "--tag", "v1.2.0", "--yes"},
              "", 0, {"Docker:   the db", "Name:   v1.2.0", "The job has been loaded successfully"},
              true,
              [](const json& r) {
                const json body = jobBodyOf(r);
                // The code of the pipeline whose description, Hotfix build, was given.
                EXPECT_EQ(body.value("pipeCode", ""), "HBLD");
                // The number in the middle is the build of tag v1.2.0, so the branch follows the
                // tag given and not the current sprint branch, KEEPUP-sprint-12.
                EXPECT_EQ(body.value("sprintBranch", ""), "KEEPUP-21032302-bld-HOTFIX");
                EXPECT_EQ(r["DockerList"].size(), 2u);  // the container, then the stop
              }},
        Given{"UnknownTenantEndsAtTheLogin",
              {"promote", "--tenant", "T02", "--cluster", "GKE"}, "", 1,
              {"No tenant named 'T02'. Available: First tenant, Second tenant\n"}, false,
              [](const json& r) { EXPECT_TRUE(r["ClusterList"].empty()); }, true},
        Given{"DeploymentLogGivenEverythingNeedsNoTerminal",
              {"dl", "--cluster", "GKE", "--env", "int", "--ms", "msOrders", "--container",
               "ms-settings-db", "--yes"},
              "", 0, {"Environment:   int", "Docker:   the db", "starting the db"}, false,
              [](const json& r) {
                // Fatal, to guard the index on the next line. It leaves just this lambda, which is
                // allowed because the lambda returns nothing.
                ASSERT_EQ(r["PodLog"].size(), 1u);
                // The request carries the docker's name, while the screen shows its description,
                // the db.
                EXPECT_EQ(r["PodLog"][0].value("docker", ""), "ms-settings-db");
              }},
        Given{"DeploymentLogUnknownContainerFollowsNothing",
              {"dl", "--cluster", "GKE", "--env", "int", "--ms", "msOrders", "--container", "api"},
              "", 1, {"No container named 'api'. Available: ms-settings-api, ms-settings-db\n"},
              false, [](const json& r) { EXPECT_TRUE(r["PodLog"].empty()); }},
        Given{"DeploymentLogPartialSetAsksTheRest",
              {"deploymentLog", "--cluster", "GKE", "--ms", "msOrders"},
              pick(0) + pick(1) + pick(0) + yes, 0,
              {"Choose an Environment", "Microservice:   msOrders", "Choose a docker",
               "Do you want to proceed", "starting the db"},
              false,
              [](const json& r) {
                ASSERT_EQ(r["PodLog"].size(), 1u);
                // The keys are pick(0) for int, pick(1) for the first container, pick(0) to end
                // the containers, and yes. The microservice was given, so no key is spent on it.
                EXPECT_EQ(r["PodLog"][0].value("docker", ""), "ms-settings-api");
              }},
        Given{"SprintOperationsGivenYesNeedsNoTerminal", {"so", "--yes"}, "", 0,
              {"You ar going to generate the new Sprint Branch", "branch S13 created",
               "All tasks completed."},
              false, [](const json& r) { EXPECT_EQ(r["SprintOpsStart"].size(), 1u); }}));

// deploymentLog and sprintOperations print no line to run them again (one
// follows a log, the other starts a job whose one question is --yes): the
// answers given by name ask nothing and send what the typed answers sent.
struct Typed {
  const char* name;
  // Holds the command alone; the keys answer the rest. givenArgs has to name the same rows, or the
  // requests differ for a reason that has nothing to do with the options.
  std::vector<std::string> typedArgs;
  std::string keys;
  std::vector<std::string> givenArgs;
  bool tenants = false;
};

void PrintTo(const Typed& c, std::ostream* os) { *os << c.name; }

class GivenAsTypedTest : public ::testing::TestWithParam<Typed> {};

TEST_P(GivenAsTypedTest, SendsWhatTheTypedAnswersSent) {
  const Typed& c = GetParam();
  // On a terminal, so that the missing line to run it again is down to the command itself and not
  // to piped output.
  const CommandRun typed = runCommandLine(c.typedArgs, c.keys, true, c.tenants);
  ASSERT_EQ(typed.status, std::optional<int>(0)) << c.name << "\n" << typed.out;
  EXPECT_EQ(typed.out.find("Run it again"), std::string::npos) << c.name;
  // No keys and no terminal: any question left open would end this run with status 1.
  const CommandRun given = runCommandLine(c.givenArgs, "", false, c.tenants);
  EXPECT_EQ(given.status, std::optional<int>(0)) << c.name << "\n" << given.out;
  expectNothingAsked(given, c.name);
  // Covers the lists loaded on the way too, so giving a name must still load and check the same
  // lists as choosing a row does.
  EXPECT_EQ(given.requests, typed.requests) << c.name;
}

// The typed deploymentLog picks GKE, int, msOrders and ms-settings-db, ends the container list
// with pick(0) and confirms, which givenArgs spells out by name. In the last case pick(1) comes
// before yes because the tenant is asked at the login, ahead of the command's own question.
INSTANTIATE_TEST_SUITE_P(
    Commands, GivenAsTypedTest,
    ::testing::Values(
        Typed{"DeploymentLog", {"dl"}, pick(1) + pick(0) + pick(1) + pick(2) + pick(0) + yes,
              {"dl", "--cluster", "GKE", "--env", "int", "--ms", "msOrders", "--container",
               "ms-settings-db", "--yes"}},
        Typed{"SprintOperations", {"so"}, yes, {"so", "--yes"}},
        Typed{"SprintOperationsInTheSecondTenant", {"so"}, pick(1) + yes,
              {"so", "--tenant", "Second tenant", "--yes"}, true}));

}  // namespace
