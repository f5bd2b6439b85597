#pragma once
// The surroundings of one end-to-end run of the program: a work directory
// whose home/.vorlasdk/.env points the program at the dev ports on loopback
// (Env=dev, Host=127.0.0.1), where the simulator writes its record. Removed
// with the object.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/env_override.h"
#include "support/pty_process.h"

namespace vorla::test {

// Questions and the keys typed once each is on the screen.
using Dialogue = std::vector<std::pair<std::string, std::string>>;

// The simulator's sample user logs in and takes the first tenant.
const Dialogue& sampleLogin();

// Whether this machine lets a test enter a network namespace of its own.
bool networkNamespaces();

class E2EHome {
 public:
  E2EHome();

  const std::filesystem::path& work() const { return dir_.path(); }
  std::filesystem::path home() const { return work() / "home"; }

  // HOME and USERPROFILE, WORK, SIM and PROGRAM for a run, with no D-Bus session.
  std::vector<std::string> environment() const;
  // tests/support/e2e-launch.sh with args (its options, "--", the program's
  // arguments) in a network namespace of its own: the program beside the
  // simulator. The environment is environment() and then env (later entries win).
  std::unique_ptr<PtyProcess> launch(const std::vector<std::string>& args,
                                     const std::vector<std::string>& env = {}) const;
  // `vorlasdk <command>` launched beside the simulator (fixed dev devops port,
  // REST API on port 80) serving $DATA (the sample data unless env names
  // another file) and recording to work().
  std::unique_ptr<PtyProcess> runWithSimulator(const std::string& command,
                                               const std::vector<std::string>& env = {}) const;
  // Lets a run launched with --hold end; false when none waits.
  bool release() const;

  // Every request the simulator recorded, in order.
  std::vector<nlohmann::json> recorded() const;
  // The requests it recorded on one REST path.
  std::vector<nlohmann::json> recorded(const std::string& path) const;

 private:
  TempDir dir_;
};

// Types each answer once its question is on the screen; false, with the
// failure reported, at the first question that does not come.
bool answerEach(PtyProcess& program, const Dialogue& dialogue);

}  // namespace vorla::test
