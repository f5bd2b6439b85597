// The devops connection over TLS (VORLA_DEVOPS_TLS=1) against the simulator
// serving gRPC with its certificate: a login when the certificate is trusted,
// a connection failure with nothing sent when it is not.
#include <gtest/gtest.h>

#include "devops/grpc_client.h"
#include "platform/credential_store.h"
#include "session/login.h"
#include "support/console_capture.h"
#include "support/keyring.h"
#include "support/sim_process.h"
#include "support/temp_home.h"
#include "support/test_tls.h"

namespace {
using vorla::test::SimOptions;
using vorla::test::SimProcess;

struct TlsLogin {
  TlsLogin() : sim(SimOptions(SimProcess::sampleData(), {"--grpc-tls"})), redirect(sim.grpcTarget()) {
    home.env().set("Env", "dev");
    home.env().set("Host", "127.0.0.1");
    home.env().set("VORLA_DEVOPS_TLS", "1");
  }
  vorla::test::Captured login() {
    return vorla::test::capture([] { vorla::DoLogin("", "", "25050902", false, vorla::Tenant{}); },
                                "mario.rossi@vorla.test\rtry-me\r\r");
  }
  vorla::test::TempHome home;
  SimProcess sim;
  vorla::devops::DialRedirect redirect;
  vorla::test::UnreachableStore store;
  vorla::platform::CredentialStoreOverride use{store};
};

TEST(DevopsTls, ALoginGoesThroughWhenTheCertificateIsTrusted) {
  TlsLogin f;
  f.home.env().set("VORLA_CA_BUNDLE", f.sim.certFile());
  auto run = f.login();
  EXPECT_EQ(run.exitStatus, std::nullopt) << run.out;
  EXPECT_EQ(f.sim.grpcRequests("Login").size(), 2u);  // the first, then the one for the chosen tenant
}

TEST(DevopsTls, ACertificateFromAnotherAuthorityEndsAsAConnectionFailure) {
  TlsLogin f;
  vorla::test::TempDir dir;
  vorla::test::SelfSignedCertificate other;
  f.home.env().set("VORLA_CA_BUNDLE", dir.write("other.pem", other.pem()).string());
  auto run = f.login();
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.out.find("Error: to Login  rpc error: code = Unavailable"), std::string::npos) << run.out;
  EXPECT_TRUE(f.sim.grpcRequests("Login").empty());
}

}  // namespace
