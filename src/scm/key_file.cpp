/*
 * Finds the private key file name for the session's first tenant, asking the user only when none
 * is remembered. checkKeyFile reads the choice file and returns a known name at once; otherwise it
 * prints the guide, lists the .ssh folder, lets chooseKey pick and writes the merged choices back.
 * A remembered name is returned without looking whether that file still exists.
 */
#include "scm/key_file.h"

#include <algorithm>
#include <filesystem>

#include "choosers/answered.h"
#include "console/io.h"
#include "console/select_list.h"
#include "platform/atomic_file.h"
#include "platform/home_dir.h"
#include "platform/private_file.h"
#include "scm/key_choice.h"
#include "session/environment.h"
#include "util/settings.h"

namespace vorla {
namespace fs = std::filesystem;
using KeyName = util::Result<std::string>;
// A tenant-to-file-name map: a few hundred bytes; anything near this is no choice file.
constexpr size_t kMaxChoiceFileBytes = 1024 * 1024;

namespace scm {

util::Result<std::vector<std::string>> keyFileCandidates(const std::string& sshDir) {
  std::error_code ec;
  std::vector<std::string> names;
  // The error_code forms do not throw on a file system error; a failure to open or advance ends
  // the loop and is reported after it.
  for (fs::directory_iterator it(sshDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Kept apart from ec, so an entry whose type cannot be read is skipped instead of ending the
    // listing.
    std::error_code typeError;
    // The search covers the whole name, so "id.pub.old" is left out as well as "id.pub".
    if (it->is_regular_file(typeError) && name.find(".pub") == std::string::npos) names.push_back(name);
  }
  if (ec) return util::Result<std::vector<std::string>>::failure("cannot list " + sshDir + ": " + ec.message());
  // Directory order is unspecified; sorting keeps the list stable between runs.
  std::sort(names.begin(), names.end());
  return util::Result<std::vector<std::string>>::success(std::move(names));
}

}  // namespace scm

namespace {

void printKeyGuide() {
  io::out() << "\n\n"
            << "It is mandatory to have a git key in your .ssh folder\n\n"
            << "Follow the guide at\n"
            << settings::onboardingGuideUrl() << "/onboarding-teams#ssh-key\n\n"
            << "Once created and initialized, you can choose your file\n\n"
            << std::flush;
}

std::string chooseKey(const std::vector<std::string>& names, choosers::Answers* answers) {
  console::SelectList list;
  list.label = "Choose Key File";
  list.chosenCaption = "Action Docker:";
  list.pageSize = 8;
  for (const auto& name : names) list.rows.push_back({name, name, name, {}});
  // Rows are added in the order of names, so the row number indexes names directly. The caller
  // makes sure names is not empty.
  return names[choosers::answeredRow(list, answers, choosers::answer::kSshKey, "key file")];
}

}  // namespace

util::Result<std::string> checkKeyFile(const LoginRes& loginRes, choosers::Answers* answers) {
  // Must come first, because front() is undefined on an empty list.
  if (loginRes.Tenants.empty()) return KeyName::failure("There is no tenant in your session");
  const std::string tenant = loginRes.Tenants.front().Tenant;
  const std::string path = (fs::path(programHomeDir()) / "sshKey.json").string();

  using Status = platform::FileContent::Status;
  platform::FileContent file = platform::readRegularFile(path, kMaxChoiceFileBytes);
  // A missing file is created empty and read again, so a place that cannot be written fails before
  // the user is asked anything. The folder's own error is not examined, as the write then fails
  // too.
  if (file.status == Status::Missing) {
    std::error_code ec;
    fs::create_directories(programHomeDir(), ec);
    if (std::string error = platform::writeFileAtomically(path, ""); !error.empty()) return KeyName::failure(error);
    file = platform::readRegularFile(path, kMaxChoiceFileBytes);
  }
  if (file.status == Status::NotRegular) return KeyName::failure(path + " is not a regular file");
  if (file.status == Status::TooLarge) return KeyName::failure(path + " is too large to be a key choice");
  // The specific refusals come first; any other status gets this general text, with the system's
  // reason when there is one.
  if (file.status != Status::Read)
    return KeyName::failure("cannot read " + path + (file.error.empty() ? "" : ": " + file.error));
  const std::string& content = file.content;
  if (std::string known = scm::chosenKeyFile(content, tenant); !known.empty()) return KeyName::success(known);

  printKeyGuide();
  const std::string sshDir = (fs::path(platform::UserHomeDir()) / ".ssh").string();
  auto names = scm::keyFileCandidates(sshDir);
  if (!names.ok()) return KeyName::failure(names.error());
  if (names.value().empty()) return KeyName::failure("there is no key file to choose in " + sshDir);
  const std::string chosen = chooseKey(names.value(), answers);

  const std::optional<std::string> choices = scm::withKeyChoice(content, tenant, chosen);
  // The choice could not be put into JSON, so the file stays as it was and the next run asks
  // again.
  if (!choices) {  // used for this run only
    io::out() << "The key choice is not remembered: the tenant or the file name is not UTF-8 text\n";
    return KeyName::success(chosen);
  }
  // A failed write fails the whole call, although a key was chosen.
  if (std::string error = platform::writeFileAtomically(path, *choices); !error.empty())
    return KeyName::failure(error);
  return KeyName::success(chosen);
}

}  // namespace vorla
