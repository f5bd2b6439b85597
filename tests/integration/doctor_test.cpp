// vorlasdk doctor against the simulator: every service up, then one service
// down or refusing at a time. The simulator listens on the fixed ports the
// settings give (devops 51051 for Env int, REST on 443), in the test's own
// network namespace; the git host's SSH port is a bare listener.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include "console/escape_codes.h"
#include "devops/grpc_client.h"
#include "doctor/check_thread.h"
#include "doctor/doctor.h"
#include "platform/child_process.h"
#include "platform/credential_store.h"
#include "platform/tcp.h"
#include "session/environment.h"
#include "session/secret_dir.h"
#include "support/console_capture.h"
#include "support/keyring.h"
#include "support/sim_process.h"
#include "support/ssh_server.h"
#include "support/temp_home.h"

namespace vorla {
namespace {
namespace fs = std::filesystem;

class MemoryStore : public platform::CredentialStore {
 public:
  bool available() override { return true; }
  std::optional<platform::Credentials> load(const std::string& name) override {
    auto it = entries.find(name);
    if (it == entries.end()) return std::nullopt;
    return it->second;
  }
  bool save(const std::string& name, const platform::Credentials& credentials) override {
    entries[name] = credentials;
    return true;
  }
  std::map<std::string, platform::Credentials> entries;
};

// A store whose every call waits until the test lets it go, then fails.
class HangingStore : public platform::CredentialStore {
 public:
  bool available() override {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return free_; });
    return false;
  }
  std::optional<platform::Credentials> load(const std::string&) override { return std::nullopt; }
  bool save(const std::string&, const platform::Credentials&) override { return false; }
  void release() {
    {
      std::lock_guard lock(mutex_);
      free_ = true;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool free_ = false;
};

constexpr int kSshPort = 2222;
const char* const kToolBody = "#!/bin/sh\necho fake tool\n";

nlohmann::json simData() {
  auto data = test::SimProcess::sampleData();
  // A refused login that names the client version the server expects.
  data["loginRefused"] = {{"err", "-1"}, {"desc", "Invalid username or password"}, {"version", "25050902"}};
  return data;
}

// A workstation with everything in place, pointed at the simulator.
struct Workstation {
  Workstation() {
    const fs::path ssh = home.path() / ".ssh";
    fs::create_directories(ssh);
    test::runShell("ssh-keygen -q -t ed25519 -N '' -C doctor -f " + test::quoted((ssh / "id_ed25519").string()));
    std::ifstream pub(ssh / "id_ed25519.pub");
    std::string publicKey;
    std::getline(pub, publicKey);
    // The user's own key stands in for the git host's key, hashed as ssh-keygen -H leaves it.
    std::ofstream(ssh / "known_hosts") << "[127.0.0.1]:" << kSshPort << " " << publicKey << "\n";
    test::runShell("ssh-keygen -q -H -f " + test::quoted((ssh / "known_hosts").string()) + " >/dev/null");
    home.writeFile(".env", "Env=int\n");
    home.writeFile("sshKey.json", R"({"acme":"id_ed25519"})");
    fs::create_directories(home.programHome() / "bin");
    std::ofstream(home.programHome() / "bin" / "okteto") << kToolBody;
    home.writeFile("kubeconfig.yaml", "apiVersion: v1\n");
    fs::permissions(home.programHome() / "kubeconfig.yaml", fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    env().set("Env", "int");  // as the environment file loaded it
    env().set("Host", "https://127.0.0.1");
    for (const char* name : {"VORLA_DEVOPS_TLS", "VORLA_API_HOST", "VORLA_TOOL_SHA256"}) env().unset(name);
  }
  test::EnvOverride& env() { return home.env(); }
  std::string path(const std::string& inProgramHome) const { return (home.programHome() / inProgramHome).string(); }

  test::TempHome home;
  MemoryStore store;
  platform::CredentialStoreOverride useStore{store};
};

struct DoctorRun {
  int status = -1;
  std::chrono::steady_clock::duration took{};
  std::string out;
  std::vector<nlohmann::json> logins;  // the Login requests the simulator received
};

// The simulator with `data` and `flags`, the services pointed at it, then doctor.
enum class Store { Remembered, Empty, Unreachable, Hanging };
// Where the devops connection goes: where the settings say, the simulator
// (when Host names another machine), or the git host's port, which accepts
// connections and never answers.
enum class Devops { AsSet, Simulator, Silent };

DoctorRun runDoctor(Workstation& ws, const nlohmann::json& data, const std::vector<std::string>& flags,
              const std::function<void(Workstation&, const test::SimProcess&)>& change = nullptr,
              Store store = Store::Remembered, Devops devops = Devops::AsSet,
              const doctor::Limits& limits = {std::chrono::seconds(3)}) {
  test::SimOptions options(data, flags);
  options.args.insert(options.args.end(), {"--https-port", "443"});
  options.grpcPort = 51051;
  test::SimProcess sim(options);
  ws.env().set("VORLA_CA_BUNDLE", sim.certFile());
  ws.env().set("VORLA_TRACKER_URL", sim.httpsUrl());
  ws.env().set("VORLA_GIT_API_URL", "https://localhost:443");
  ws.env().set("VORLA_GIT_SSH_HOST", "127.0.0.1:" + std::to_string(kSshPort));
  ws.env().set("VORLA_TOOL_DOWNLOAD_URL", sim.httpUrl());
  std::string error;
  auto sshPort = platform::TcpListener::open(kSshPort, error);
  EXPECT_NE(sshPort, nullptr) << error;
  if (change) change(ws, sim);
  std::optional<devops::DialRedirect> redirect;
  if (devops == Devops::Simulator) redirect.emplace(sim.grpcTarget());
  if (devops == Devops::Silent) redirect.emplace("127.0.0.1:" + std::to_string(kSshPort));
  // Remembered for the server the settings name once changed.
  if (store == Store::Remembered) ws.store.save(rememberedEntryName(""), {"mario.rossi@vorla.test", "try-me"});
  test::UnreachableStore unreachable;
  HangingStore hanging;
  std::optional<platform::CredentialStoreOverride> noStore;
  if (store == Store::Unreachable) noStore.emplace(unreachable);
  if (store == Store::Hanging) noStore.emplace(hanging);
  const bool codes = console::setEscapeCodes(false);  // as decided for a pipe
  DoctorRun run;
  const auto start = std::chrono::steady_clock::now();
  const auto captured = test::capture([&] { run.status = doctor::runDoctor("", false, limits); });
  run.took = std::chrono::steady_clock::now() - start;
  console::setEscapeCodes(codes);
  // A check left behind ends before what it uses goes.
  hanging.release();
  EXPECT_TRUE(doctor::waitUntilChecksEnd(std::chrono::seconds(10)));
  run.logins = sim.grpcRequests("Login");
  // The certificate's end of validity depends on when the simulator made it.
  run.out = std::regex_replace(captured.out, std::regex("valid until [A-Z][a-z]{2} [ 0-9]{2} [0-9:]{8} [0-9]{4} GMT"),
                               "valid until <date>");
  return run;
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(Doctor, EveryServiceUpPassesEveryCheck) {
  Workstation ws;
  DoctorRun run = runDoctor(ws, simData(), {});
  run.out = std::regex_replace(run.out, std::regex("git version [^ \n]+ "), "git version <v> ");
  const std::string home = ws.home.path().string(), program = ws.home.programHome().string();
  const std::string git = platform::findExecutable("git");
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string expected =
      "\nvorlasdk doctor: the set-up of client 25050902, check by check\n"
      "\nSettings\n"
      "✅ environment file " + program + "/.env\n"
      "✅ Host https://127.0.0.1 (from the environment)\n"
      "✅ Env int (from ~/.vorlasdk/.env)\n"
      "✅ VORLA_CA_BUNDLE " + envValue("VORLA_CA_BUNDLE") + " (from the environment)\n"
      "✅ VORLA_TRACKER_URL https://127.0.0.1:443 (from the environment)\n"
      "✅ VORLA_GIT_API_URL https://localhost:443 (from the environment)\n"
      "✅ VORLA_GIT_SSH_HOST 127.0.0.1:2222 (from the environment)\n"
      "✅ VORLA_TOOL_DOWNLOAD_URL " + envValue("VORLA_TOOL_DOWNLOAD_URL") + " (from the environment)\n"
      "✅ devops server 127.0.0.1:51051 in plaintext\n"
      "✅ REST base https://127.0.0.1\n"
      "\nCredentials\n"
      "✅ credential store reachable\n"
      "✅ a login is remembered under \"secret\" for this server\n"
      "\nServers\n"
      "✅ devops server 127.0.0.1:51051 answers over plaintext\n"
      "✅ client version 25050902, as the devops server expects\n"
      "✅ REST API https://127.0.0.1 reachable over TLS; certificate CN = platform-sim, valid until <date>\n"
      "✅ tracker https://127.0.0.1:443 reachable over TLS; certificate CN = platform-sim, valid until <date>\n"
      "✅ git host API https://localhost:443 reachable over TLS; certificate CN = platform-sim, valid until <date>\n"
      "✅ git host for SSH 127.0.0.1 reachable on port 2222\n"
      "\nWorkstation\n"
      "✅ git version <v> (" + git + ")\n"
      "✅ SSH key id_ed25519 chosen for tenant acme\n"
      "✅ [127.0.0.1]:2222 is in " + home + "/.ssh/known_hosts\n"
      "✅ KubeSync 3.5.1 at " + program + "/bin/okteto, its checksum is the published one\n"
      "✅ kubeconfig " + program + "/kubeconfig.yaml, owner-only\n"
      "\nEvery check passed.\n\n";
  EXPECT_EQ(run.out, expected);
  // One Login call without login, password or token: nobody is logged in.
  ASSERT_EQ(run.logins.size(), 1u);
  for (const char* field : {"login", "password", "token"})
    EXPECT_EQ(run.logins[0].value(field, ""), "") << field;
}

TEST(Doctor, DevopsServerOverTlsAnswersWhenTlsIsSet) {
  Workstation ws;
  const DoctorRun run = runDoctor(ws, simData(), {"--grpc-tls"}, [](Workstation& w, const test::SimProcess&) {
    w.env().set("VORLA_DEVOPS_TLS", "1");
  });
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\n✅ devops server 127.0.0.1:51051 over TLS\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n✅ devops server 127.0.0.1:51051 answers over TLS\n"), std::string::npos) << run.out;
}

// One service down or refusing, or one piece of the workstation missing: exit
// status 1 and the failed line; every other check still passes.
struct Fault {
  const char* name;
  std::vector<std::string> simFlags;
  std::function<void(nlohmann::json&)> data;
  std::function<void(Workstation&, const test::SimProcess&)> change;
  std::string line;  // the start of the failed line; <home> and <program> stand for the folders
  size_t failures = 1;
  Store store = Store::Remembered;
  Devops devops = Devops::AsSet;
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

void unset(Workstation& ws, const char* name) { ws.env().unset(name); }

const std::vector<Fault>& faults() {
  static const std::vector<Fault> table = {
      {"DevopsDown", {"--no-grpc"}, nullptr, nullptr,
       "❌ devops server 127.0.0.1:51051 does not answer over plaintext: rpc error: code = Unavailable"},
      {"DevopsRefusesTls", {}, nullptr, [](Workstation& ws, const auto&) { ws.env().set("VORLA_DEVOPS_TLS", "1"); },
       "❌ devops server 127.0.0.1:51051 does not answer over TLS: rpc error: code = Unavailable"},
      {"ClientOutOfDate", {}, [](nlohmann::json& d) { d["loginRefused"]["version"] = "25050901"; }, nullptr,
       "❌ client version 25050902, but the devops server expects 25050901\n"
       "   → download the current client from https://127.0.0.1/api/v4/vorlasdk/download?file=win"},
      {"RestDown", {}, nullptr,
       [](Workstation& ws, const test::SimProcess&) { ws.env().set("Host", "https://127.0.0.2"); },
       "❌ REST API https://127.0.0.2 not reachable: Couldn't connect to server", 1, Store::Remembered,
       Devops::Simulator},
      {"DevopsSilent", {}, nullptr, nullptr,
       "❌ devops server 127.0.0.1:51051 does not answer over plaintext: rpc error: code = DeadlineExceeded", 1,
       Store::Remembered, Devops::Silent},
      {"TrackerDown", {}, nullptr,
       [](Workstation& ws, const auto&) { ws.env().set("VORLA_TRACKER_URL", "https://127.0.0.1:1"); },
       "❌ tracker https://127.0.0.1:1 not reachable: Couldn't connect to server"},
      {"TrackerSilent", {}, nullptr,
       [](Workstation& ws, const auto&) {
         ws.env().set("VORLA_TRACKER_URL", "https://127.0.0.1:" + std::to_string(kSshPort));
       },
       "❌ tracker https://127.0.0.1:2222 not reachable: Timeout was reached"},
      {"GitApiRefusesTls", {}, nullptr,
       [](Workstation& ws, const test::SimProcess& sim) {
         ws.env().set("VORLA_GIT_API_URL", "https://127.0.0.1:" + sim.httpUrl().substr(sim.httpUrl().rfind(':') + 1));
       },
       "❌ git host API https://127.0.0.1:"},
      {"GitApiCertificateNotTrusted", {}, nullptr,
       [](Workstation& ws, const auto&) { unset(ws, "VORLA_CA_BUNDLE"); },
       "❌ git host API https://localhost:443 not reachable: SSL peer certificate or SSH remote key was not OK", 3},
      {"SshHostDown", {}, nullptr,
       [](Workstation& ws, const auto&) { ws.env().set("VORLA_GIT_SSH_HOST", "127.0.0.1:2223"); },
       "❌ git host for SSH 127.0.0.1:2223 not reachable on port 2223: Couldn't connect to server", 2},
      {"HostKeyUnknown", {}, nullptr,
       [](Workstation& ws, const auto&) {
         std::ofstream(ws.home.path() / ".ssh" / "known_hosts") << "[127.0.0.1]:2223 ssh-ed25519 "
                                                                   "AAAAC3NzaC1lZDI1NTE5AAAAIAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n";
       },
       "❌ [127.0.0.1]:2222 is not in <home>/.ssh/known_hosts"},
      {"CredentialStoreUnreachable", {}, nullptr, nullptr,
       "❌ credential store not reachable: every login asks for your password", 1, Store::Unreachable},
      {"NothingRemembered", {}, nullptr, nullptr, "❌ no login remembered under \"secret\" for this server", 1,
       Store::Empty},
      {"GitMissing", {}, nullptr,
       [](Workstation& ws, const auto&) { ws.env().set("PATH", ws.home.path().string()); },
       "❌ git not found on the PATH"},
      {"NoKeyChosen", {}, nullptr, [](Workstation& ws, const auto&) { fs::remove(ws.path("sshKey.json")); },
       "❌ no SSH key chosen: <program>/sshKey.json is missing or unreadable"},
      {"ChosenKeyGone", {}, nullptr,
       [](Workstation& ws, const auto&) { ws.home.writeFile("sshKey.json", R"({"acme":"id_gone"})"); },
       "❌ SSH key id_gone of tenant acme: "},
      {"ToolMissing", {}, nullptr, [](Workstation& ws, const auto&) { fs::remove(ws.path("bin/okteto")); },
       "❌ KubeSync 3.5.1 missing: <program>/bin/okteto"},
      {"ToolAltered", {}, nullptr,
       [](Workstation& ws, const auto&) { std::ofstream(ws.path("bin/okteto"), std::ios::app) << "# changed\n"; },
       "❌ KubeSync 3.5.1 at <program>/bin/okteto differs from the published one"},
      {"NoPublishedChecksum", {}, [](nlohmann::json& d) { d["toolSite"] = {{"fault", "noChecksum"}}; }, nullptr,
       "❌ KubeSync 3.5.1 at <program>/bin/okteto not verified: "
       "no checksum published for the download: 404 Not Found"},
      {"KubeconfigMissing", {}, nullptr, [](Workstation& ws, const auto&) { fs::remove(ws.path("kubeconfig.yaml")); },
       "❌ no kubeconfig at <program>/kubeconfig.yaml"},
      {"KubeconfigReadableByOthers", {}, nullptr,
       [](Workstation& ws, const auto&) {
         fs::permissions(ws.path("kubeconfig.yaml"), fs::perms::group_read | fs::perms::others_read,
                         fs::perm_options::add);
       },
       "❌ kubeconfig <program>/kubeconfig.yaml can be read by other users\n   → chmod 600 <program>/kubeconfig.yaml"},
      {"HostWithoutHttps", {}, nullptr, [](Workstation& ws, const auto&) { ws.env().set("Host", "http://127.0.0.1"); },
       "❌ no devops address: Host does not begin with https://", 2},
      {"EnvMissing", {}, nullptr,
       [](Workstation& ws, const auto&) {
         ws.home.writeFile(".env", "");
         unset(ws, "Env");
       },
       "❌ Env not set while Host is\n   → add Env=prod (or dev, qa, int) to ~/.vorlasdk/.env", 2},
  };
  return table;
}

std::string withFolders(std::string text, const Workstation& ws) {
  for (const auto& [mark, dir] : {std::pair<std::string, fs::path>{"<program>", ws.home.programHome()},
                                  std::pair<std::string, fs::path>{"<home>", ws.home.path()}})
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
      text.replace(at, mark.size(), dir.string());
  return text;
}

class DoctorFault : public testing::TestWithParam<Fault> {};

TEST_P(DoctorFault, FailsWithTheLineOfTheFault) {
  const Fault& fault = GetParam();
  Workstation ws;
  auto data = simData();
  if (fault.data) fault.data(data);
  const DoctorRun run = runDoctor(ws, data, fault.simFlags, fault.change, fault.store, fault.devops);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("\n" + withFolders(fault.line, ws)), std::string::npos) << run.out;
  EXPECT_EQ(countOf(run.out, "\n❌ "), fault.failures) << run.out;
  EXPECT_NE(run.out.find(std::to_string(fault.failures) + (fault.failures == 1 ? " check failed" : " checks failed")),
            std::string::npos);
}

// The addresses of the tracker and the git host come with the login: unset,
// they are not checked, and that is no failure.
TEST(Doctor, AddressesThatComeWithTheLoginAreNotCheckedWhenUnset) {
  Workstation ws;
  const DoctorRun run = runDoctor(ws, simData(), {}, [](Workstation& w, const test::SimProcess&) {
    for (const char* name : {"VORLA_TRACKER_URL", "VORLA_GIT_API_URL", "VORLA_GIT_SSH_HOST"}) unset(w, name);
  });
  EXPECT_EQ(run.status, 0) << run.out;
  for (const char* line : {"\n➖ tracker not checked: VORLA_TRACKER_URL is not set\n",
                           "\n➖ git host API not checked: VORLA_GIT_API_URL is not set\n",
                           "\n➖ git host for SSH not checked: VORLA_GIT_SSH_HOST is not set\n",
                           "\nEvery check passed.\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  EXPECT_EQ(countOf(run.out, "\n❌ "), 0u) << run.out;
}

INSTANTIATE_TEST_SUITE_P(OneAtATime, DoctorFault, testing::ValuesIn(faults()),
                         [](const testing::TestParamInfo<Fault>& row) { return std::string(row.param.name); });

// What would hold the doctor up: each check waits at most the time-out (2 s
// here), and all of them together at most the budget (4 s here); a check
// still running then is shown as failed with what it waited for.
const doctor::Limits kShortLimits{std::chrono::seconds(2), std::chrono::seconds(4)};

void replaceKnownHosts(Workstation& ws, const std::function<void(const fs::path&)>& make) {
  const fs::path file = ws.home.path() / ".ssh" / "known_hosts";
  fs::remove(file);
  make(file);
}

const std::vector<Fault>& hangs() {
  static const std::vector<Fault> table = {
      {"ChecksumTrickles", {}, [](nlohmann::json& d) { d["toolSite"] = {{"fault", "trickleChecksum"}, {"pieceDelayMs", 500}}; },
       nullptr,
       "❌ KubeSync 3.5.1 at <program>/bin/okteto not verified: no checksum published for the download: "
       "Timeout was reached: the reply took longer than 2 seconds"},
      {"KnownHostsIsAFifo", {}, nullptr,
       [](Workstation& ws, const auto&) {
         replaceKnownHosts(ws, [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); });
       },
       "❌ <home>/.ssh/known_hosts cannot be read"},
      {"KnownHostsLinksToDevZero", {}, nullptr,
       [](Workstation& ws, const auto&) {
         replaceKnownHosts(ws, [](const fs::path& f) { fs::create_symlink("/dev/zero", f); });
       },
       "❌ <home>/.ssh/known_hosts cannot be read"},
      {"GitNeverAnswers", {}, nullptr,
       [](Workstation& ws, const auto&) {
         const fs::path bin = ws.home.path() / "bin";
         fs::create_directories(bin);
         std::ofstream(bin / "git") << "#!/bin/sh\n/bin/sleep 1000\n";
         fs::permissions(bin / "git", fs::perms::owner_all);
         ws.env().set("PATH", bin.string());
       },
       "❌ git at <home>/bin/git did not answer --version within 2 s and was ended"},
      {"ToolIsASparseTebibyte", {}, nullptr,
       [](Workstation& ws, const auto&) { fs::resize_file(ws.path("bin/okteto"), 1ull << 40); },
       "❌ KubeSync 3.5.1 at <program>/bin/okteto: the file has 1099511627776 bytes, more than the 1024 MiB a build "
       "of the tool has\n   → delete <program>/bin/okteto: the next vorlasdk up downloads it again"},
      {"CredentialStoreNeverAnswers", {}, nullptr, nullptr,
       "❌ credential store: no result within 4 s, still waiting for the credential store to answer", 1,
       Store::Hanging},
  };
  return table;
}

class DoctorHang : public testing::TestWithParam<Fault> {};

TEST_P(DoctorHang, EndsWithinTheBudgetAndNamesWhatWasLate) {
  const Fault& fault = GetParam();
  Workstation ws;
  auto data = simData();
  if (fault.data) fault.data(data);
  const DoctorRun run =
      runDoctor(ws, data, fault.simFlags, fault.change, fault.store, fault.devops, kShortLimits);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("\n" + withFolders(fault.line, ws)), std::string::npos) << run.out;
  EXPECT_EQ(countOf(run.out, "\n❌ "), fault.failures) << run.out;
  EXPECT_LT(run.took, kShortLimits.budget + std::chrono::seconds(1));
}

INSTANTIATE_TEST_SUITE_P(OneAtATime, DoctorHang, testing::ValuesIn(hangs()),
                         [](const testing::TestParamInfo<Fault>& row) { return std::string(row.param.name); });

// An address may carry a password or a token: the settings list and the
// failure lines show scheme, host, port and path, nothing more.
TEST(Doctor, AddressesShowNoSecret) {
  Workstation ws;
  const DoctorRun run = runDoctor(ws, simData(), {}, [](Workstation& w, const test::SimProcess&) {
    w.env().set("VORLA_TRACKER_URL", "http://mario:tracker-secret@127.0.0.1:1/jira#fragment-secret");
    w.env().set("VORLA_GIT_API_URL", "https://127.0.0.1:1/api/v4?private_token=token-secret");
  });
  EXPECT_EQ(run.status, 1) << run.out;
  for (const char* line :
       {"\n✅ VORLA_TRACKER_URL http://***@127.0.0.1:1/jira#*** (from the environment)\n",
        "\n✅ VORLA_GIT_API_URL https://127.0.0.1:1/api/v4?*** (from the environment)\n",
        "\n❌ tracker http://***@127.0.0.1:1/jira#*** not reachable: Couldn't connect to server",
        "\n❌ git host API https://127.0.0.1:1/api/v4?*** not reachable: Couldn't connect to server"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  for (const char* secret : {"mario", "tracker-secret", "fragment-secret", "private_token", "token-secret"})
    EXPECT_EQ(run.out.find(secret), std::string::npos) << secret << "\n" << run.out;
}

}  // namespace
}  // namespace vorla
