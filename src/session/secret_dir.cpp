#include "session/secret_dir.h"

#include <filesystem>
#include <system_error>

#include "console/io.h"
#include "console/log.h"
#include "console/process_exit.h"
#include "platform/credential_store.h"
#include "platform/private_file.h"
#include "session/environment.h"
#include "session/secret_file.h"
#include "util/sanitize.h"
#include "util/settings.h"

namespace vorla {
namespace fs = std::filesystem;
namespace {

// A legacy secret file holds one short line; anything larger is not one.
constexpr size_t kMaxSecretFileBytes = 64 * 1024;

// The secret name becomes a file name in the program home: one plain name only.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

// Makes the program home owner-only when it is created: its .env may hold the
// identity provider's client secret. An existing folder keeps its mode.
void makeProgramHome(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir.parent_path(), ec);  // a failure shows in the next step
  bool created = fs::create_directory(dir, ec);
  if (created) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) {
    console::logLine(ec.message());
    exitProcess(1);
  }
}

// The secret file's content, "" when it cannot be read (said on the output).
std::string readSecretFile(const fs::path& file) {
  using Status = platform::FileContent::Status;
  platform::FileContent read = platform::readRegularFile(file.string(), kMaxSecretFileBytes, true);
  switch (read.status) {
    case Status::Read: return read.content;
    case Status::Missing: return "";
    case Status::NotRegular: io::out() << "File reading error not a regular file\n"; return "";
    case Status::TooLarge: io::out() << "File reading error the file is too large\n"; return "";
    case Status::Failed: io::out() << "File reading error " << read.error << "\n"; return "";
  }
  return "";
}

// The password read is masked in every server text shown from now on.
SecretDir withPasswordMasked(SecretDir found) {
  util::maskInShownText(found.password);
  return found;
}

// The legacy file's credentials; malformed content ends the process.
SecretDir decodeLegacy(const std::string& path, const std::string& content) {
  auto secret = parseLegacySecret(path, content);
  if (!secret.ok()) {
    console::logLine("error: " + secret.error());
    exitProcess(1);
  }
  return withPasswordMasked({path, secret.value().login, secret.value().password});
}

}  // namespace

std::string secretName(const std::string& secretOption) {
  return secretOption.empty() ? "secret" : secretOption;
}

std::string rememberedEntryName(const std::string& secretOption) {
  const std::string host = envValue("Host"), env = envValue("Env");
  return secretName(secretOption) + "@" + (host.empty() ? settings::defaultApiHost() : host) + "#" +
         (env.empty() ? "prod" : env);
}

SecretDir checkSecretDir(const std::string& Secret) {
  std::string name = secretName(Secret);
  if (!isPlainFileName(name)) {
    io::out() << "Error: the secret name must be one plain file name (not \".\" or \"..\", "
                 "without a path separator)\n";
    exitProcess(1);
  }
  fs::path dir = programHomeDir();
  fs::path file = dir / name;

  makeProgramHome(dir);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) {
    if (std::string error = platform::createOwnerOnlyFile(file.string()); !error.empty()) {
      io::out() << "Unable to write file: " << error;
    }
  }

  std::string content = readSecretFile(file);

  if (auto stored = platform::credentialStore().load(rememberedEntryName(Secret));
      stored && !stored->login.empty() && !stored->password.empty()) {
    return withPasswordMasked({file.string(), stored->login, stored->password});
  }
  if (!content.empty()) return decodeLegacy(file.string(), content);
  return {file.string(), "", ""};
}

}  // namespace vorla
