/*
 * Runs the platform simulator as a child process and reads back the requests it recorded. The
 * constructor writes the data into a temporary folder, starts the binary and blocks until it
 * prints one JSON line with its ports, so a constructed object is ready for use. The destructor
 * stops the child and then removes the folder with the data and the record.
 */
#include "support/sim_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vorla::test {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

fs::path makeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "vorla-sim-XXXXXX").string();
  // mkdtemp fills in the X characters in place, so pattern holds the real path afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Reads one line from `fd` within `timeoutMs`.
std::string readLine(int fd, int timeoutMs) {
  std::string line;
  char c;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) throw std::runtime_error("platform-sim did not get ready");
    // Zero bytes means that the write end is closed, as when the simulator exits before its ready
    // line.
    if (::read(fd, &c, 1) != 1) throw std::runtime_error("platform-sim ended early");
    if (c == '\n') return line;
    line += c;
  }
}

}  // namespace

SimProcess::SimProcess(SimOptions options) : dir_(makeTempDir()) {
#ifndef VORLA_SIM_BINARY
  throw std::runtime_error("built without the platform simulator");
#else
  std::ofstream(dir_ / "data.json") << options.data.dump(2);
  std::vector<std::string> args = {VORLA_SIM_BINARY,
                                   "--data", (dir_ / "data.json").string(),
                                   "--record", (dir_ / "record.jsonl").string(),
                                   "--grpc-port", std::to_string(options.grpcPort)};
  if (options.rest) {
    // The ports actually in use are taken from the ready line below.
    for (const char* a : {"--http-port", "0", "--https-port", "0"}) args.emplace_back(a);
    args.insert(args.end(), {"--cert-out", certFile()});
  }
  args.insert(args.end(), options.args.begin(), options.args.end());

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent's own write end has to be closed by now, or the death of the child would not end
  // the pipe and readLine would wait out its limit.
  std::string line;
  try {
    // When a constructor throws, the destructor does not run, so the child must be killed and
    // reaped here.
    line = readLine(out[0], 15000);
  } catch (...) {
    ::close(out[0]);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    throw;
  }
  ::close(out[0]);
  json ready = json::parse(line);
  // -1 stands for a listener that the ready line does not name.
  grpcPort_ = ready.value("grpc", -1);
  httpPort_ = ready.value("http", -1);
  httpsPort_ = ready.value("https", -1);
#endif
}

SimProcess::~SimProcess() {
  // The child is waited for before its folder goes, so that it no longer writes there.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::vector<json> SimProcess::requests() const {
  std::vector<json> out;
  // The file is read anew on each call, so later calls include requests recorded since.
  std::ifstream in(dir_ / "record.jsonl");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(json::parse(line));
  }
  return out;
}

std::vector<json> SimProcess::grpcRequests(const std::string& method) const {
  std::vector<json> out;
  for (const auto& r : requests()) {
    std::string m = r.value("method", "");
    // The slash is part of the compared ending: "SetJob" matches "/x.Y/SetJob" but not
    // "/x.Y/ResetJob". The size check comes first because the subtraction is unsigned.
    if (r.value("kind", "") == "grpc" && m.size() > method.size() &&
        m.compare(m.size() - method.size() - 1, std::string::npos, "/" + method) == 0) {
      out.push_back(r["request"]);
    }
  }
  return out;
}

json SimProcess::sampleData() {
  std::ifstream in(std::string(VORLA_SOURCE_DIR) + "/sim/sample-data.json");
  return json::parse(in);
}

}  // namespace vorla::test
