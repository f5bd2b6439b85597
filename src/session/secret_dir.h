#pragma once
// Remembered credentials per secret name: the OS credential store first, then
// the legacy secret file ~/.vorlasdk/<secret>, which is read but never written.
#include <string>

namespace vorla {

struct SecretDir {
  std::string path;      // the secret file
  std::string login;     // empty when nothing is remembered
  std::string password;  // empty when nothing is remembered
};

// The secret name for the `secret` option: the option, or "secret" when empty.
std::string secretName(const std::string& secretOption);

// The credential store entry for the secret name and the server it is used
// for (Host, or the default API host, and Env, or "prod"), so remembered
// credentials are never sent to another server.
std::string rememberedEntryName(const std::string& secretOption);

// Makes sure the program home directory and the (empty, owner-only) secret file
// exist, then returns the remembered credentials for the secret name.
SecretDir checkSecretDir(const std::string& Secret);

}  // namespace vorla
