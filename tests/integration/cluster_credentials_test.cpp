// Cluster credentials against the simulator's identity provider and token
// service over HTTPS: the exact forms, the replies turned into error texts,
// and the kubeconfig file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/atomic_file.h"
#include "session/cluster_credentials.h"
#include "support/env_override.h"
#include "support/file_text.h"
#include "support/sim_process.h"

using namespace vorla;
using nlohmann::json;

namespace {

// The expected form below spells this value out again, so both have to change together.
const char* const kSecret = "S3cr3tClientSecretValue000000042";
// The @, blank, & and = all need escaping in a form body. Sent raw, the & would end the password
// field early and the = would blur where a value starts.
const char* const kPassword = "p@ss w&rd=1";
const char* const kIdToken = "eyJ.id-token.sig";
const char* const kAccess = "ya29.access-token";

// Builds simulator data in which both token steps succeed, then lays a test's overrides on top.
// The merge works on top-level keys: overriding users replaces the whole user table, which is how
// the WrongPassword row makes the known password wrong.
json identityData(json overrides = json::object()) {
  json identity = {{"clientSecret", kSecret}, {"users", {{"mario.rossi@vorla.it", kPassword}}},
                   {"idToken", kIdToken}, {"accessToken", kAccess}};
  // A table row that gives {} for its overrides holds a null json, not an empty object, and update
  // would throw on null.
  if (overrides.is_object()) identity.update(overrides);
  return {{"identity", identity}};
}

// Runs one simulator in both roles, identity provider and token service. A test calls start()
// before its first request, unless it wants no server at all.
class ClusterCredentials : public ::testing::Test {
 protected:
  void start(json data, std::vector<std::string> args = {}) {
    // Must come first, because the addresses and the certificate path set below are asked from the
    // running simulator.
    sim_ = std::make_unique<test::SimProcess>(test::SimOptions(std::move(data), std::move(args)));
    env_.set("VORLA_IDP_URL", sim_->httpsUrl());
    env_.set("VORLA_STS_URL", sim_->httpsUrl());
    // Lets the HTTPS client verify the simulator's certificate, which the system's own authorities
    // would not vouch for.
    env_.set("VORLA_CA_BUNDLE", sim_->certFile());
    env_.set("VORLA_IDP_CLIENT_SECRET", kSecret);
    // The exact form comparison expects the built-in audience and scope, so values from the
    // surrounding environment must not leak in.
    env_.unset("VORLA_STS_AUDIENCE");
    env_.unset("VORLA_STS_SCOPE");
  }
  // Searches from the newest request backwards and returns the whole record: method, headers and
  // body. A path that was never requested gives a null json, which the missing-secret test relies
  // on.
  json lastForm(const std::string& path) {
    auto all = sim_->requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if ((*it)["path"] == path) return *it;
    return json();
  }
  test::EnvOverride env_;
  std::unique_ptr<test::SimProcess> sim_;
  test::TempDir dir_;
};

// Runs the two steps in their real order: the ID token from the password grant becomes the
// subject_token of the exchange.
TEST_F(ClusterCredentials, PasswordGrantAndTokenExchangeSendTheExactForms) {
  start(identityData());
  auto id = GetKeycloakIDToken("mario.rossi@vorla.it", kPassword);
  ASSERT_TRUE(id.ok()) << id.error();
  EXPECT_EQ(id.value(), kIdToken);
  json kc = lastForm("/realms/vorla/protocol/openid-connect/token");
  EXPECT_EQ(kc["method"], "POST");
  EXPECT_EQ(kc["headers"]["Content-Type"], "application/x-www-form-urlencoded");
  // Compared as one string, so the order of the fields and the escaping both count. A blank must
  // be sent as %20, not as a plus sign: "p@ss w&rd=1" becomes p%40ss%20w%26rd%3D1.
  EXPECT_EQ(kc["body"],
            "grant_type=password&client_id=gke-oidc&client_secret=S3cr3tClientSecretValue000000042"
            "&scope=openid%20email%20profile&username=mario.rossi%40vorla.it&password=p%40ss%20w%26rd%3D1");

  auto access = GetGCPAccessToken(id.value());
  ASSERT_TRUE(access.ok()) << access.error();
  EXPECT_EQ(access.value(), kAccess);
  json sts = lastForm("/v1/token");
  EXPECT_EQ(sts["headers"]["Content-Type"], "application/x-www-form-urlencoded");
  EXPECT_EQ(sts["body"],
            "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Atoken-exchange"
            "&audience=%2F%2Fiam.googleapis.com%2Flocations%2Fglobal%2FworkforcePools%2Fkeycloak-pool%2Fproviders%2Fkeycloak"
            "&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcloud-platform"
            "&requested_token_type=urn%3Aietf%3Aparams%3Aoauth%3Atoken-type%3Aaccess_token"
            "&subject_token_type=urn%3Aietf%3Aparams%3Aoauth%3Atoken-type%3Aid_token"
            "&subject_token=eyJ.id-token.sig");
}

TEST_F(ClusterCredentials, MissingClientSecretFailsBeforeAnyRequest) {
  start(identityData());
  // Has to follow start(), which sets this variable.
  env_.unset("VORLA_IDP_CLIENT_SECRET");
  auto id = GetKeycloakIDToken("mario.rossi@vorla.it", kPassword);
  ASSERT_FALSE(id.ok());
  EXPECT_EQ(id.error(), "the setting VORLA_IDP_CLIENT_SECRET is not set");
  // Null means that the simulator saw no request on this path, so the setting is checked before
  // anything is sent.
  EXPECT_TRUE(lastForm("/realms/vorla/protocol/openid-connect/token").is_null());
}

// One reply of a server and what the caller gets from it. A row uses either the simulator's data
// or its command-line faults to shape that reply.
struct ReplyCase {
  const char* name;
  json identity;               // overrides of the simulator's identity entry
  std::vector<std::string> args;
  bool exchange;               // the token service step (else the identity provider)
  bool ok;
  std::string expected;        // the token, or the error text
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

// The base fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ClusterCredentialReplies : public ClusterCredentials, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ClusterCredentialReplies, BecomeTokensOrErrorTexts) {
  const ReplyCase& c = GetParam();
  start(identityData(c.identity), c.args);
  // The exchange starts from the constant token instead of a password grant, so a row for the
  // token service cannot fail in the identity step.
  auto result = c.exchange ? GetGCPAccessToken(kIdToken) : GetKeycloakIDToken("mario.rossi@vorla.it", kPassword);
  // Stops before the texts are compared when success and failure are mixed up, and prints
  // whichever text the result holds.
  ASSERT_EQ(result.ok(), c.ok) << (result.ok() ? result.value() : result.error());
  EXPECT_EQ(result.ok() ? result.value() : result.error(), c.expected);
  if (!result.ok()) {
    // The password is looked for both raw and form-encoded, because a server that echoes the
    // request returns the encoded spelling.
    for (const char* secret : {kSecret, kPassword, "p%40ss%20w%26rd%3D1", kIdToken})
      EXPECT_EQ(result.error().find(secret), std::string::npos) << secret;
  }
}

// An error text is a prefix, the HTTP status, a line break and the reply body. In the echo rows
// the values of client_secret, password and subject_token become *** while the other fields, the
// user name included, stay readable. A valid reply without id_token counts as success with an
// empty token, whereas one without access_token is an error. ExchangeRefused changes the token the
// simulator expects, so kIdToken is turned down.
INSTANTIATE_TEST_SUITE_P(
    Table, ClusterCredentialReplies,
    ::testing::Values(
        ReplyCase{"WrongPassword", {{"users", {{"mario.rossi@vorla.it", "other"}}}}, {}, false, false,
                  "Errore Keycloak: 401 Unauthorized\n"
                  R"({"error":"invalid_grant","error_description":"Invalid user credentials"})"},
        ReplyCase{"ProviderForbidden", {{"keycloakReply", {{"status", 403}, {"body", "nope"}}}}, {}, false, false,
                  "Errore Keycloak: 403 Forbidden\nnope"},
        ReplyCase{"ProviderEchoesTheFormMasked", {{"keycloakReply", {{"status", 400}, {"echo", true}}}}, {}, false,
                  false,
                  "Errore Keycloak: 400 Bad Request\ngrant_type=password&client_id=gke-oidc&client_secret=***"
                  "&scope=openid%20email%20profile&username=mario.rossi%40vorla.it&password=***"},
        ReplyCase{"ProviderGarbage", {{"keycloakReply", {{"status", 200}, {"body", "<html>"}}}}, {}, false, false,
                  "the identity provider's reply is not a token (invalid JSON)"},
        ReplyCase{"ProviderWithoutIdToken", {{"keycloakReply", {{"status", 200}, {"body", R"({"access_token":"a"})"}}}},
                  {}, false, true, ""},
        ReplyCase{"ExchangeRefused", {{"idToken", "another"}}, {}, true, false,
                  "Errore GCP STS: 400 Bad Request\n"
                  R"({"error":"invalid_grant","error_description":"The subject token is invalid"})"},
        ReplyCase{"ExchangeEchoesTheFormMasked", {{"stsReply", {{"status", 403}, {"echo", true}}}}, {}, true, false,
                  "Errore GCP STS: 403 Forbidden\ngrant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Atoken-exchange"
                  "&audience=%2F%2Fiam.googleapis.com%2Flocations%2Fglobal%2FworkforcePools%2Fkeycloak-pool%2F"
                  "providers%2Fkeycloak&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcloud-platform"
                  "&requested_token_type=urn%3Aietf%3Aparams%3Aoauth%3Atoken-type%3Aaccess_token"
                  "&subject_token_type=urn%3Aietf%3Aparams%3Aoauth%3Atoken-type%3Aid_token&subject_token=***"},
        ReplyCase{"ExchangeGarbage", {}, {"--fail-rest", "/v1/token=garbage"}, true, false,
                  "Errore GCP STS: the reply holds no access_token"},
        ReplyCase{"ExchangeWithoutAccessToken", {{"stsReply", {{"status", 200}, {"body", R"({"token_type":"x"})"}}}},
                  {}, true, false, "Errore GCP STS: the reply holds no access_token"}));

// Does not call start(): the address is a loopback port where nothing is expected to listen. A
// failed connection reads "Errore STS: ", while an answer from the service reads "Errore GCP STS:
// ".
TEST_F(ClusterCredentials, TokenServiceUnreachableIsAnStsError) {
  env_.set("VORLA_STS_URL", "https://127.0.0.1:1");
  auto access = GetGCPAccessToken(kIdToken);
  ASSERT_FALSE(access.ok());
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(access.error().rfind("Errore STS: ", 0), 0u) << access.error();
  EXPECT_EQ(access.error().find(kIdToken), std::string::npos);
}

// Compared byte for byte, including indentation and the final line break. The namespace is "dev-"
// followed by the team, so "team-a" gives dev-team-a; server and authority data are the two
// settings from SetUp.
const char* const kGolden = R"(apiVersion: v1
clusters:
  - cluster:
      certificate-authority-data: Q0EtUEVN
      server: https://10.0.0.2
    name: gke-vorla
contexts:
  - context:
      cluster: gke-vorla
      namespace: dev-team-a
      user: keycloak-user
    name: dev-keycloak
current-context: dev-keycloak
kind: Config
users:
  - name: keycloak-user
    user:
      token: ya29.access-token
)";

// Needs no simulator, since writing the kubeconfig takes the token as an argument and the
// cluster's details from two settings.
class Kubeconfig : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("VORLA_DEV_CLUSTER_URL", "https://10.0.0.2");
    env_.set("VORLA_DEV_CLUSTER_CA", "Q0EtUEVN");
  }
  // The fault hook outlives a test, so it is cleared here, which also happens when an assertion
  // ends the test early. Otherwise later writes in this process would keep failing.
  void TearDown() override { platform::setAtomicWriteFault(nullptr); }
  // Counts every entry of the directory, so a temporary file left beside the config shows up; {}
  // is the end iterator.
  size_t filesIn() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_.path()), {}));
  }
  test::EnvOverride env_;
  test::TempDir dir_;
};

// The file starts out readable by everyone, so the final 0600 cannot come from the mode it had
// before. The second write must replace the first one completely instead of adding another user or
// context.
TEST_F(Kubeconfig, ReplacesAWiderFileWithOneOwnerOnlyDocument) {
  const auto path = dir_.write("config", "old: content\nthat: is longer than nothing at all\n");
  ::chmod(path.c_str(), 0644);
  ASSERT_EQ(WriteKubeconfig("first-token", "team-a", path), "");
  ASSERT_EQ(WriteKubeconfig(kAccess, "team-a", path), "");
  EXPECT_EQ(test::readText(path), kGolden);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(filesIn(), 1u);
}

// The authority data is removed first and the address second. With both missing the address is the
// one reported, so it is checked first.
TEST_F(Kubeconfig, MissingClusterSettingsFailBeforeAnyWrite) {
  const auto path = dir_.path() / "config";
  env_.unset("VORLA_DEV_CLUSTER_CA");
  EXPECT_EQ(WriteKubeconfig(kAccess, "team-a", path), "the setting VORLA_DEV_CLUSTER_CA is not set");
  env_.unset("VORLA_DEV_CLUSTER_URL");
  EXPECT_EQ(WriteKubeconfig(kAccess, "team-a", path), "the setting VORLA_DEV_CLUSTER_URL is not set");
  EXPECT_EQ(filesIn(), 0u);
}

TEST_F(Kubeconfig, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const auto path = dir_.write("config", "old\n");
  for (const char* step : {"create", "write", "rename"}) {
    // The hook is asked with the name of each step and answers true for the one that has to fail.
    platform::setAtomicWriteFault([step](const std::string& s) { return s == step; });
    const std::string error = WriteKubeconfig(kAccess, "team-a", path);
    EXPECT_NE(error, "") << step;
    EXPECT_EQ(error.find(kAccess), std::string::npos) << step;
    EXPECT_EQ(test::readText(path), "old\n") << step;
    // The old config must be the sole entry left. For "write" and "rename" this means that a
    // temporary file made earlier has been removed again.
    EXPECT_EQ(filesIn(), 1u) << step;
  }
}

}  // namespace
