/*
 * Prepares a home folder and starts the real program from it through a launch script, in user and
 * network namespaces of its own. Each start goes through launch, which passes on environment()
 * plus the caller's entries; runWithSimulator adds the sample data and recording. The work folder
 * links test and run: recorded() reads the log from it and release() writes to its pipe to let a
 * held run go on.
 */
#include "support/e2e_home.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace vorla::test {

const Dialogue& sampleLogin() {
  static const Dialogue login = {
      {"Login: ", "mario.rossi@vorla.test\r"}, {"Password: ", "try-me\r"}, {"Choose a Tenant", "\r"}};
  return login;
}

// Tries the namespaces with a trivial command, since a system may forbid them and launch cannot
// work without them.
bool networkNamespaces() { return std::system("unshare -rn true 2>/dev/null") == 0; }

E2EHome::E2EHome() {
  std::filesystem::create_directories(home() / ".vorlasdk");
  std::ofstream(home() / ".vorlasdk" / ".env") << "Env=dev\nHost=127.0.0.1\n";
}

std::vector<std::string> E2EHome::environment() const {
  return {"HOME=" + home().string(), "USERPROFILE=" + home().string(), "WORK=" + work().string(),
#ifdef VORLA_SIM_BINARY
          "SIM=" VORLA_SIM_BINARY,
#endif
          "PROGRAM=" VORLA_BINARY, "DBUS_SESSION_BUS_ADDRESS="};
}

std::unique_ptr<PtyProcess> E2EHome::launch(const std::vector<std::string>& args,
                                            const std::vector<std::string>& env) const {
  // The options of unshare come first, then the script, then the caller's arguments for it.
  std::vector<std::string> argv = {"-rn", "sh", VORLA_SOURCE_DIR "/tests/support/e2e-launch.sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> all = environment();
  all.insert(all.end(), env.begin(), env.end());  // later entries win
  return PtyProcess::spawn("/usr/bin/unshare", argv, all);
}

std::unique_ptr<PtyProcess> E2EHome::runWithSimulator(const std::string& command,
                                                      const std::vector<std::string>& env) const {
  std::vector<std::string> all = {"DATA=" VORLA_SOURCE_DIR "/sim/sample-data.json"};
  all.insert(all.end(), env.begin(), env.end());
  return launch({"--record", "--", command}, all);
}

bool E2EHome::release() const {
  // Without waiting: the held run keeps the pipe open, and one that is gone
  // leaves it without a reader.
  const int fd = ::open((work() / "release").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, "\n", 1) == 1;
  ::close(fd);
  return written;
}

std::vector<nlohmann::json> E2EHome::recorded() const {
  std::vector<nlohmann::json> found;
  std::ifstream in(work() / "record.jsonl");
  // A missing file gives an empty list; a line that is not valid JSON makes parse throw.
  for (std::string line; std::getline(in, line);) found.push_back(nlohmann::json::parse(line));
  return found;
}

std::vector<nlohmann::json> E2EHome::recorded(const std::string& path) const {
  std::vector<nlohmann::json> found;
  // The list is a temporary copy, so its entries can be moved out.
  for (auto& entry : recorded())
    if (entry.value("path", "") == path) found.push_back(std::move(entry));
  return found;
}

bool answerEach(PtyProcess& program, const Dialogue& dialogue) {
  for (const auto& [question, answer] : dialogue) {
    // Each answer is sent only once its question has appeared, so the dialogue must follow the
    // program's order.
    if (!program.waitFor(question)) {
      ADD_FAILURE() << "no [" << question << "] in:\n" << program.output();
      return false;
    }
    program.write(answer);
  }
  return true;
}

}  // namespace vorla::test
