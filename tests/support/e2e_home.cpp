#include "support/e2e_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace vorla::test {

const char* const kStartSimulator = R"(
start_sim() {
  : >"$WORK/sim.out"
  "$@" >"$WORK/sim.out" 2>&1 &
  sim=$!
  i=0; while [ ! -s "$WORK/sim.out" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done
}
)";

namespace {

// Starts the simulator, runs the program in the foreground, stops the
// simulator and ends with the program's status.
const std::string kRunScript = std::string(kStartSimulator) + R"(
ip link set lo up || exit 97
start_sim "$SIM" --data "$DATA" --grpc-port 30002 --http-port 80 --record "$WORK/record.jsonl"
"$PROGRAM" "$COMMAND"
rc=$?
kill $sim; wait $sim
exit $rc
)";

}  // namespace

const Dialogue& sampleLogin() {
  static const Dialogue login = {
      {"Login: ", "mario.rossi@vorla.test\r"}, {"Password: ", "try-me\r"}, {"Choose a Tenant", "\r"}};
  return login;
}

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

std::unique_ptr<PtyProcess> E2EHome::runWithSimulator(const std::string& command,
                                                      const std::vector<std::string>& env) const {
  std::vector<std::string> all = environment();
  all.push_back("DATA=" VORLA_SOURCE_DIR "/sim/sample-data.json");
  all.push_back("COMMAND=" + command);
  all.insert(all.end(), env.begin(), env.end());  // later entries win
  return PtyProcess::spawn("/usr/bin/unshare", {"-rn", "sh", "-c", kRunScript}, all);
}

std::vector<nlohmann::json> E2EHome::recorded() const {
  std::vector<nlohmann::json> found;
  std::ifstream in(work() / "record.jsonl");
  for (std::string line; std::getline(in, line);) found.push_back(nlohmann::json::parse(line));
  return found;
}

std::vector<nlohmann::json> E2EHome::recorded(const std::string& path) const {
  std::vector<nlohmann::json> found;
  for (auto& entry : recorded())
    if (entry.value("path", "") == path) found.push_back(std::move(entry));
  return found;
}

bool answerEach(PtyProcess& program, const Dialogue& dialogue) {
  for (const auto& [question, answer] : dialogue) {
    if (!program.waitFor(question)) {
      ADD_FAILURE() << "no [" << question << "] in:\n" << program.output();
      return false;
    }
    program.write(answer);
  }
  return true;
}

}  // namespace vorla::test
