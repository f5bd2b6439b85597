#pragma once
// Child processes: an argument list (never a shell), extra environment
// variables, a working directory of the child's own, standard input from the
// null device, and either the combined output captured or standard output and
// error inherited. The child starts with the default signal mask and
// dispositions, since the program blocks SIGINT/SIGTERM in its threads, and
// inherits no descriptor but the three standard ones. The program's own
// settings (every variable named VORLA_..., the identity provider's client
// secret and the session token among them) stay with the program: no child
// sees them.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorla::platform {

struct ChildSpec {
  std::vector<std::string> argv;  // argv[0]: a full path (see findExecutable)
  std::vector<std::pair<std::string, std::string>> envAdd;  // set on top of the inherited environment
  std::string cwd;                // empty: the program's own directory
  bool captureOutput = true;      // false: inherit standard output and error
  bool wait = true;               // false: start it and return at once (see killChild)
  std::function<void(int pid)> onStarted;  // called once the child runs, before it is waited for
};

struct ChildResult {
  bool started = false;  // false: `error` says why nothing ran
  int exitCode = -1;     // the exit status; 128 + N when killed by signal N
  std::string output;    // standard output and error combined, when captured and waited for
  std::string error;     // why the child could not start ("fork/exec <program>: <reason>")
  int pid = -1;
};

ChildResult runChild(const ChildSpec& spec);

// Whether an environment entry ("NAME=value", or a bare name) is one of the
// program's own settings, which children never inherit. Names compare without
// case, as Windows compares them.
bool withheldFromChildren(std::string_view entry);

// Kills a child started without waiting and waits for it to end, so it
// leaves no zombie. The error text, empty on success.
std::string killChild(int pid);

// Whether a child started without waiting has already ended: its exit status
// (128 + N when killed by signal N), and the child is reaped; nullopt while it
// runs. Never blocks.
std::optional<int> childEnded(int pid);

// The full path of an executable found in the PATH's absolute directories;
// never the working directory. Empty when there is none.
std::string findExecutable(const std::string& name);

}  // namespace vorla::platform
