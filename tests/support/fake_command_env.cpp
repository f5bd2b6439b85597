/*
 * Builds a command environment whose callbacks write what they are given into one CommandRecord.
 * They hold that record by reference, so it must outlive the returned environment, while loginErr
 * and missingTools are held by copy.
 */
#include "support/fake_command_env.h"

#include "support/signed_in_session.h"

namespace vorla::test {

LoginRes sampleSession() {
  LoginRes res = signedInSession({.token = "session-token", .stage = "", .tenants = {{"T1", "1", "Tenant one"}}});
  res.Err = "0";
  res.Desc = "ok";
  res.Nome = "Mario Rossi";
  res.Version = "25050902";
  res.CurrentSprintBranchMs.CurrentBranch = "KEEPUP-S12";
  res.CurrentSprintBranchMono.CurrentBranch = "MONO-S12";
  res.Profile = "dev";
  res.Environment = "int";
  return res;
}

cli::CommandEnv fakeCommandEnv(CommandRecord& record, const std::string& loginErr,
                               const std::string& missingTools) {
  cli::CommandEnv env;
  env.login = [&record, loginErr](const std::string& secret, const std::string& token,
                                  const std::string& version, bool canary, const Tenant& tenant,
                                  TenantAnswer*) {
    ++record.logins;
    record.loginSecret = secret;
    record.loginToken = token;
    record.loginVersion = version;
    record.loginCanary = canary;
    record.loginTenant = tenant.Tenant;
    LoginRes res;
    // With a code other than "0" the result stays a default LoginRes apart from Err and Desc.
    if (loginErr == "0") res = sampleSession();
    res.Err = loginErr;
    res.Desc = loginErr == "0" ? "ok" : "wrong password";
    return res;
  };
  env.prepare = [&record] { ++record.preparations; };
  env.checkExecutable = [missingTools] { return missingTools; };
  env.implementation = [&record](const cli::CommandSpec& spec, const cli::Invocation& invocation) {
    // Just the address is kept, so the spec must still exist when a test reads through ran.
    record.ran = &spec;
    record.invocation = invocation;
  };
  return env;
}

}  // namespace vorla::test
