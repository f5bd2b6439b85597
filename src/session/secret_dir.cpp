#include "session/secret_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "console/io.h"
#include "console/log.h"
#include "console/process_exit.h"
#include "platform/credential_store.h"
#include "session/environment.h"
#include "util/base64.h"

namespace vorla {
namespace fs = std::filesystem;
namespace {

// Creates the secret file empty and readable by its owner only: it may hold
// legacy credentials.
void createSecretFile(const fs::path& file) {
  std::ofstream create(file, std::ios::binary | std::ios::app);
  if (!create) {
    io::out() << "Unable to write file: " << std::error_code(errno, std::generic_category()).message();
    return;
  }
  create.close();
  std::error_code ec;
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
  if (ec) io::out() << "Unable to write file: " << ec.message();
}

std::string readSecretFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    io::out() << "File reading error " << std::error_code(errno, std::generic_category()).message()
              << "\n";
    return "";
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// "base64(login).base64(password)"; malformed content ends the process.
SecretDir decodeLegacy(const std::string& path, const std::string& content) {
  size_t dot = content.find('.');
  if (dot == std::string::npos) {
    console::logLine("error: the secret file " + path + " is not in the form login.password");
    exitProcess(1);
  }
  std::string error;
  auto login = util::base64Decode(content.substr(0, dot), &error);
  if (!login) {
    console::logLine("error: " + error);
    exitProcess(1);
  }
  auto password = util::base64Decode(content.substr(dot + 1), &error);
  if (!password) {
    console::logLine("error: " + error);
    exitProcess(1);
  }
  return {path, *login, *password};
}

}  // namespace

std::string secretName(const std::string& secretOption) {
  return secretOption.empty() ? "secret" : secretOption;
}

SecretDir checkSecretDir(const std::string& Secret) {
  std::string name = secretName(Secret);
  fs::path dir = programHomeDir();
  fs::path file = dir / name;

  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    console::logLine(ec.message());
    exitProcess(1);
  }
  if (!fs::exists(file, ec)) createSecretFile(file);

  std::string content = readSecretFile(file);

  if (auto stored = platform::credentialStore().load(name);
      stored && !stored->login.empty() && !stored->password.empty()) {
    return {file.string(), stored->login, stored->password};
  }
  if (!content.empty()) return decodeLegacy(file.string(), content);
  return {file.string(), "", ""};
}

}  // namespace vorla
