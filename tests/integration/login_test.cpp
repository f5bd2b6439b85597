// The login end to end: the program's own code in this process, the platform
// simulator over real gRPC on loopback, the real Secret Service (the private
// one of the test script) where remembering is what is tested, a store in
// memory elsewhere, and scripted keys at the prompts and the tenant list.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/colors.h"
#include "devops/grpc_client.h"
#include "platform/credential_store.h"
#include "session/login.h"
#include "session/secret_dir.h"
#include "support/console_capture.h"
#include "support/keyring.h"
#include "support/sim_process.h"
#include "support/temp_home.h"

namespace {
using nlohmann::json;
using vorla::LoginRes;
using vorla::test::capture;
using vorla::test::SimOptions;
using vorla::test::SimProcess;

// A home with Env=dev and Host=127.0.0.1, the program's dial sent to the simulator.
struct LoginFixture {
  // The members are built in the order they are declared, not in the order of this list: home,
  // then sim, then redirect. The redirect can therefore read the port of a simulator that already
  // exists, and it is undone before the simulator stops. Moving redirect above sim would read an
  // unbuilt object.
  explicit LoginFixture(json data, std::vector<std::string> simArgs = {})
      : sim(SimOptions(std::move(data), std::move(simArgs))), redirect(sim.grpcTarget()) {
    home.env().set("Env", "dev");
    home.env().set("Host", "127.0.0.1");
  }
  // Runs one login under capture, with the keys fed to its prompts and 25050902 as the client
  // version. The result is assigned inside the captured call, so when the program ends instead of
  // returning, res keeps its default values and only run.exitStatus tells what happened.
  LoginRes login(const std::string& secret, const std::string& keys, vorla::test::Captured& run,
                 const std::string& token = "") {
    LoginRes res;
    run = capture([&] { res = vorla::DoLogin(secret, token, "25050902", false, vorla::Tenant{}); }, keys);
    return res;
  }
  vorla::test::TempHome home;
  SimProcess sim;
  vorla::devops::DialRedirect redirect;
};

// Keeps the second sample user alone, so the account has one tenant and a login ends without a
// tenant list. The other sample tables stay as they are.
json soloData() {
  json data = SimProcess::sampleData();
  data["users"] = json::array({data["users"][1]});
  return data;
}

// Each \r ends one prompt: first the login, then the password "solo", whose four characters are
// the four stars the first test looks for.
const std::string kSoloKeys = "solo@vorla.test\rsolo\r";

// Runs two logins under one secret name. The second gets no keys at all, so it can only succeed
// with what the first one left in the keyring. The unique name keeps entries of other tests and
// earlier runs out of the way.
TEST(Login, TypedCredentialsAreRememberedAndTheNextRunAsksNothing) {
  VORLA_REQUIRE_KEYRING();
  LoginFixture f(soloData());
  std::string secret = vorla::test::uniqueSecretName("typed");
  vorla::test::Captured run;
  LoginRes first = f.login(secret, kSoloKeys, run);
  // No exit status means that the login returned to its caller instead of ending the program.
  EXPECT_EQ(run.exitStatus, std::nullopt) << run.out;
  EXPECT_EQ(first.Err, "0");
  EXPECT_EQ(first.Nome, "Solo User");
  ASSERT_EQ(first.Tenants.size(), 1u);
  EXPECT_EQ(first.Tenants[0].Tenant, "CORE");
  EXPECT_NE(run.out.find("Login: solo@vorla.test"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Password: ****"), std::string::npos) << run.out;
  // The newline belongs to the search: "solo" alone would also match the echoed login, which is
  // allowed to appear.
  EXPECT_EQ(run.out.find("solo\n"), std::string::npos) << "the password is never echoed";
  // 22 is the length of the expected text: a newline, 20 characters of banner and another newline.
  // The banner must be the very first output.
  EXPECT_EQ(run.out.substr(0, 22), "\n + Grant your access\n");
  // The line shows the address the program worked out for Host and Env=dev, not the simulator's
  // loopback port that the redirect really dials.
  EXPECT_NE(run.out.find("\nConnecting to 127.0.0.1:30002\n"), std::string::npos);

  auto stored = vorla::platform::credentialStore().load(vorla::rememberedEntryName(secret));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->login, "solo@vorla.test");
  EXPECT_EQ(stored->password, "solo");

  // This call replaces the contents of run, so the checks below see the second login's output
  // only.
  LoginRes second = f.login(secret, "", run);
  EXPECT_EQ(second.Err, "0");
  EXPECT_EQ(run.out.find("Login:"), std::string::npos) << run.out;

  auto sent = f.sim.grpcRequests("Login");
  ASSERT_EQ(sent.size(), 2u);
  // Typed and remembered credentials must give the same request. Comparing whole objects also
  // rules out extra members such as a token or a tenant. The password is recorded as "***", so
  // this check can't tell which one was sent; the stored entry above covers that.
  for (const auto& req : sent) {
    EXPECT_EQ(req, (json{{"login", "solo@vorla.test"}, {"password", "***"}, {"dominio", "127.0.0.1"},
                         {"enviro", "dev"}}));
  }
}

// A refusal comes in two forms: an err of "-1", and a reply with no err at all, which arrives as
// an empty Err. Neither may leave an entry in the keyring, or the next run would silently repeat a
// wrong password.
TEST(Login, ARefusedLoginRemembersNothing) {
  VORLA_REQUIRE_KEYRING();
  struct Case {
    const char* name;
    json refusal;
  } cases[] = {{"minus one", {{"err", "-1"}, {"desc", "Wrong password"}}},
               {"empty err", {{"desc", "Wrong password"}}}};
  for (const auto& c : cases) {
    json data = soloData();
    data["loginRefused"] = c.refusal;
    // The refusal is part of the simulator's data, so each case starts its own simulator.
    LoginFixture f(data);
    std::string secret = vorla::test::uniqueSecretName("refused");
    vorla::test::Captured run;
    LoginRes res = f.login(secret, "solo@vorla.test\rwrong\r", run);
    EXPECT_EQ(run.exitStatus, std::nullopt) << c.name;
    EXPECT_EQ(res.Err, c.refusal.value("err", "")) << c.name;
    EXPECT_EQ(res.Desc, "Wrong password") << c.name;
    EXPECT_TRUE(res.Tenants.empty());
    // The secret name is new for each case, so an entry found here could only come from this
    // refused login.
    EXPECT_FALSE(vorla::platform::credentialStore().load(vorla::rememberedEntryName(secret))) << c.name;
  }
}

// The server's version 11111111 differs from the client's 25050902, yet no warning may appear. The
// store that can't be reached shows that a token login gets through without one.
TEST(Login, ATokenLoginAsksNothingSendsNoCredentialsAndSkipsTheVersionCheck) {
  json data = soloData();
  data["version"] = "11111111";
  LoginFixture f(data);
  vorla::test::UnreachableStore store;
  // Declared after the store it points to, so the override is lifted before the store is
  // destroyed. The tests below keep the same order.
  vorla::platform::CredentialStoreOverride use(store);
  vorla::test::Captured run;
  LoginRes res = f.login("", "", run, "tok-solo-0002");
  EXPECT_EQ(run.exitStatus, std::nullopt) << run.out;
  EXPECT_EQ(res.Err, "0");
  EXPECT_EQ(res.Version, "11111111");
  EXPECT_EQ(run.out.find("Login:"), std::string::npos);
  EXPECT_EQ(run.out.find("W A R N I N G"), std::string::npos);
  // The secret file is checked (and so made) on a token login too.
  EXPECT_TRUE(std::filesystem::is_regular_file(f.home.programHome() / "secret"));
  // The comparison covers the whole request, so a login or password member sent beside the token
  // would fail it.
  EXPECT_EQ(f.sim.grpcRequests("Login").at(0),
            (json{{"token", "tok-solo-0002"}, {"dominio", "127.0.0.1"}, {"enviro", "dev"}}));
}

// The fixture sets Env and Host, so both are removed again before the login. The host then comes
// from VORLA_API_HOST and the environment becomes "prod".
TEST(Login, DefaultsForHostAndEnvAreSent) {
  LoginFixture f(soloData());
  vorla::test::MemoryStore store;
  vorla::platform::CredentialStoreOverride use(store);
  f.home.env().set("Env", std::nullopt);
  f.home.env().set("Host", std::nullopt);
  f.home.env().set("VORLA_API_HOST", "https://api.platform.test");
  vorla::test::Captured run;
  f.login("", "", run, "tok-solo-0002");
  // The connection line drops the scheme and uses port 50051, where the dev logins show 30002. The
  // request below keeps the full URL in dominio.
  EXPECT_NE(run.out.find("\nConnecting to api.platform.test:50051\n"), std::string::npos) << run.out;
  auto sent = f.sim.grpcRequests("Login").at(0);
  EXPECT_EQ(sent["dominio"], "https://api.platform.test");
  EXPECT_EQ(sent["enviro"], "prod");
}

// Builds its own home instead of using the fixture, because no simulator may answer: the dial goes
// to port 1 on loopback. The token keeps the login from asking for anything before it connects.
TEST(Login, AnUnreachableServerEndsWithStatusOne) {
  vorla::test::TempHome home;
  home.env().set("Env", "dev");
  home.env().set("Host", "127.0.0.1");
  vorla::devops::DialRedirect nowhere("127.0.0.1:1");
  vorla::test::MemoryStore store;
  vorla::platform::CredentialStoreOverride use(store);
  vorla::test::Captured run = capture([] { vorla::DoLogin("", "tok", "25050902", false, {}); });
  EXPECT_EQ(run.exitStatus, 1);
  // The text stops after "desc = " because what follows is worded by the gRPC library and the
  // system.
  const std::string expected = "\nError: to Login  rpc error: code = Unavailable desc = ";
  EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
}

// The server reports 26010101 against the client's 25050902. With typed credentials the version is
// checked, and the run ends with status 0 rather than an error status.
TEST(Login, AnOutdatedClientGetsTheWarningBlockAndEndsWithStatusZero) {
  json data = soloData();
  data["version"] = "26010101";
  LoginFixture f(data);
  f.home.env().set("Host", "https://api.example/");
  f.home.env().set("Env", "prod");
  vorla::test::UnreachableStore store;
  vorla::platform::CredentialStoreOverride use(store);
  // As at run time, the command layer's colours are blank.
  vorla::console::ColorTable saved = vorla::console::commandColors();
  vorla::console::commandColors().blank();
  vorla::test::Captured run;
  f.login("", kSoloKeys, run);
  // Restored before the checks, because a failing ASSERT leaves the test at once and later tests
  // would then run without colours.
  vorla::console::commandColors() = saved;
  EXPECT_EQ(run.exitStatus, 0);
  // The double slash is expected: Host ends with a slash and the path is appended with its own.
  const std::string url = "https://api.example//api/v4/vorlasdk/download?file=win";
  // The expected text is split at the download folder, which depends on the machine. This part
  // stops after "-o " and the tail resumes at the file name.
  const std::string block =
      "\n"
      " ------------------------------------- \n"
      "  * * *       W A R N I N G       * * *\n"
      "  Your vorlasdk version is out of date\n"
      "  Client version:  25050902\n"
      "  Server version:  26010101\n"
      "  * * *                           * * *\n"
      " ------------------------------------- \n"
      "\n"
      "  Direct url for production: " + url + "\n"
      "\n\n"
      "  Command to manually download vorlasdk :\n"
      "  curl --location --request POST '" + url + "' -o ";
  const std::string tail =
      "\\vorlasdk-win.zip\n"
      "\n\n"
      "  *** *** *** *** *** *** *** *** *** *** *** *** ***\n"
      "  ***                                             ***\n"
      "  *** YOU HAVE TO USE THE CORRECT VORLASDK VERSION  ***\n"
      "  ***                                             ***\n"
      "  *** *** *** *** *** *** *** *** *** *** *** *** ***\n"
      "\n\n";
  size_t at = run.out.find(block);
  ASSERT_NE(at, std::string::npos) << run.out;
  // Without this guard the unsigned subtraction below would wrap around when the output is shorter
  // than the tail.
  ASSERT_GE(run.out.size(), tail.size());
  // The tail must be the last thing printed, so the run says nothing more after the warning.
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
}

// The account has several tenants, so the first Login only yields the list. Choosing a row causes
// a second Login that names the tenant, and the result comes from that reply, which is why it
// holds ACME alone.
TEST(Login, SeveralTenantsAreOfferedMasterFirstAndTheChosenOneLogsInAgain) {
  LoginFixture f(SimProcess::sampleData());
  vorla::test::MemoryStore store;
  vorla::platform::CredentialStoreOverride use(store);
  std::string secret = vorla::test::uniqueSecretName("tenants");
  vorla::test::Captured run;
  // Credentials, then one row down (ACME) and Enter.
  LoginRes res = f.login(secret, "mario.rossi@vorla.test\rtry-me\r\x1b[B\r", run);
  EXPECT_EQ(run.exitStatus, std::nullopt) << run.out;
  EXPECT_EQ(res.Err, "0");
  ASSERT_EQ(res.Tenants.size(), 1u);
  EXPECT_EQ(res.Tenants[0].Tenant, "ACME");

  auto sent = f.sim.grpcRequests("Login");
  ASSERT_EQ(sent.size(), 2u);
  // The member must be absent from the first request, not merely empty.
  EXPECT_FALSE(sent[0].contains("tenant"));
  EXPECT_EQ(sent[1]["tenant"], "ACME");
  EXPECT_EQ(sent[1]["login"], "mario.rossi@vorla.test");
  // The banner and the connection line come once per login.
  size_t first = run.out.find(" + Grant your access");
  // Searching from first + 1 skips the first banner, so a hit proves that there is a second one.
  EXPECT_NE(run.out.find(" + Grant your access", first + 1), std::string::npos);
  EXPECT_NE(run.out.find("Choose a Tenant"), std::string::npos);
}

TEST(Login, ARepeatedLoginThatListsSeveralTenantsAgainGoesOnWithTheChosenOne) {
  json data = SimProcess::sampleData();
  // By reference, so the flag lands in the data handed to the simulator and not in a copy.
  for (auto& user : data["users"]) user["relistsTenants"] = true;
  LoginFixture f(data);
  vorla::test::MemoryStore store;
  vorla::platform::CredentialStoreOverride use(store);
  vorla::test::Captured run;
  // The input ends after the first choice: a second list would take the first row again and again.
  LoginRes res = f.login(vorla::test::uniqueSecretName("relist"), "mario.rossi@vorla.test\rtry-me\r\x1b[B\r", run);
  EXPECT_EQ(run.exitStatus, std::nullopt) << run.out;
  EXPECT_EQ(res.Err, "0");
  ASSERT_EQ(res.Tenants.size(), 1u);
  EXPECT_EQ(res.Tenants[0].Tenant, "ACME");
  auto sent = f.sim.grpcRequests("Login");
  // Exactly two calls: a second list in the reply must not start a third login.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["tenant"], "ACME");
  size_t list = run.out.find("Choose a Tenant");
  ASSERT_NE(list, std::string::npos);
  EXPECT_EQ(run.out.find("Choose a Tenant", list + 1), std::string::npos) << run.out;
}

// The keys are the login, the password and a bare Enter that takes the first row, CORE. The login
// with the chosen tenant needs the credentials again and no store can supply them, so the run has
// to reuse what was typed.
TEST(Login, WithoutACredentialStoreItSaysSoOnceAndDoesNotAskTwiceInOneRun) {
  LoginFixture f(SimProcess::sampleData());
  vorla::test::UnreachableStore store;
  vorla::platform::CredentialStoreOverride use(store);
  vorla::test::Captured run;
  LoginRes res = f.login(vorla::test::uniqueSecretName("nostore"), "mario.rossi@vorla.test\rtry-me\r\r", run);
  EXPECT_EQ(res.Err, "0");
  EXPECT_EQ(res.Tenants.at(0).Tenant, "CORE");
  const std::string notice = "No credential store could be reached";
  size_t at = run.out.find(notice);
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(notice, at + 1), std::string::npos);
  size_t prompt = run.out.find("Login:");
  // A second prompt would also find no keys left for it.
  EXPECT_EQ(run.out.find("Login:", prompt + 1), std::string::npos);
}

// The tenant given by name answers the tenant list: matched against the
// description it shows, never the code; a name no tenant of the account shows
// ends the run after the first Login call, even when there is no list.
struct GivenTenantCase {
  const char* name;
  std::string token;                 // whose account
  // No value means that no name was given, so an account with several tenants gets the list.
  std::optional<std::string> given;
  std::string keys;                  // typed at the list
  // No value means that the login returned; 1 means that it ended the program.
  std::optional<int> status;
  std::vector<std::string> sent;     // the tenant of each Login call
  std::string taken;                 // the answer the login took
  std::string shown;                 // printed; "": the list is not shown
};
// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const GivenTenantCase& c, std::ostream* os) { *os << c.name; }

class GivenTenant : public ::testing::TestWithParam<GivenTenantCase> {};

TEST_P(GivenTenant, AnswersTheTenantList) {
  const GivenTenantCase& c = GetParam();
  LoginFixture f(SimProcess::sampleData());
  vorla::test::MemoryStore store;
  vorla::platform::CredentialStoreOverride use(store);
  // The login writes the tenant it took back through the pointer it is given, so this object has
  // to outlive the call.
  vorla::TenantAnswer answer{c.given, "", ""};
  LoginRes res;
  vorla::test::Captured run = capture(
      [&] { res = vorla::DoLogin("", c.token, "25050902", false, vorla::Tenant{}, &answer); }, c.keys);
  EXPECT_EQ(run.exitStatus, c.status) << run.out;
  std::vector<std::string> sent;
  // A request without a tenant becomes "", so {"", "ACME"} reads as a first call without one and a
  // second call for ACME.
  for (const auto& request : f.sim.grpcRequests("Login")) sent.push_back(request.value("tenant", ""));
  EXPECT_EQ(sent, c.sent);
  EXPECT_EQ(answer.taken, c.taken);
  // Keys are scripted only where the list is expected, so an empty keys field also demands that no
  // list appears.
  EXPECT_EQ(run.out.find("Choose a Tenant") != std::string::npos, !c.keys.empty()) << run.out;
  // An empty shown skips this text check and nothing else.
  if (!c.shown.empty()) {
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
  }
  // When the program ended, res was never assigned and at(0) would throw. When nothing was taken,
  // the account is the one with a single tenant, hence the fixed description.
  if (!c.status) {
    EXPECT_EQ(res.Tenants.at(0).Descrizione, c.taken.empty() ? "Core (master)" : c.taken);
  }
}

// From the first row, two steps down pass Acme Stores and reach Beta Retail. "ACME" fails although
// it is a real code, because only descriptions count. A single tenant needs no second call,
// whether or not it was named. Without a name generator the cases are numbered, and PrintTo
// supplies the readable name.
INSTANTIATE_TEST_SUITE_P(
    Tenants, GivenTenant,
    ::testing::Values(
        GivenTenantCase{"GivenByDescription", "tok-mario-0001", "Acme Stores", "", std::nullopt,
                        {"", "ACME"}, "Acme Stores", ""},
        GivenTenantCase{"AskedWithoutOne", "tok-mario-0001", std::nullopt, "\x1b[B\x1b[B\r", std::nullopt,
                        {"", "BETA"}, "Beta Retail", ""},
        GivenTenantCase{"TheCodeIsNoName", "tok-mario-0001", "ACME", "", 1, {""}, "",
                        "No tenant named 'ACME'. Available: Core (master), Acme Stores, Beta Retail\n"},
        GivenTenantCase{"TheOnlyTenantGiven", "tok-solo-0002", "Core (master)", "", std::nullopt, {""},
                        "Core (master)", ""},
        GivenTenantCase{"NotTheAccountsOwn", "tok-solo-0002", "Acme Stores", "", 1, {""}, "",
                        "No tenant named 'Acme Stores'. Available: Core (master)\n"},
        GivenTenantCase{"NoChoiceTakesNothing", "tok-solo-0002", std::nullopt, "", std::nullopt, {""}, "",
                        ""}));

// M2 stays ahead of M1, so masters are not sorted by code, while B and A change places.
TEST(TenantOrder, MastersFirstInReplyOrderThenByCode) {
  std::vector<vorla::Tenant> in = {{"B", "0", "b"}, {"M2", "1", "m2"}, {"A", "0", "a"}, {"M1", "1", "m1"}};
  std::vector<std::string> codes;
  for (const auto& t : vorla::orderTenants(in)) codes.push_back(t.Tenant);
  EXPECT_EQ(codes, (std::vector<std::string>{"M2", "M1", "A", "B"}));
}

}  // namespace
