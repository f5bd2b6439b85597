#pragma once
// Child processes: an argument list (never a shell), extra environment
// variables, a working directory of the child's own, standard input from the
// null device, and either the combined output captured or standard output and
// error inherited. The child starts with the default signal mask and
// dispositions, since the program blocks SIGINT/SIGTERM in its threads, and
// inherits no descriptor but the three standard ones. The program's own
// settings (every variable named VORLA_..., the identity provider's client
// secret and the session token among them) stay with the program: no child
// sees them. A captured run can hand each piece of output to the caller as it
// comes (onOutput); what the result keeps of it is bounded (kKeptOutput).
#include <chrono>
#include <cstddef>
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
  // Each piece of the captured output as it arrives, on the thread that runs
  // the child; standard output and error share one pipe, so the pieces come in
  // the order the child wrote them.
  std::function<void(std::string_view piece)> onOutput;
  // Whether a variable of the program's environment, by name, is kept from
  // this child (the added ones are set all the same).
  std::function<bool(std::string_view name)> withhold;
  // For a captured run that is waited for: how long the child may take. One
  // that outlives it is killed with every process it started (its own
  // process group on POSIX), and the result says timedOut.
  std::optional<std::chrono::milliseconds> timeLimit;
};

// The output a result keeps: its last 64 KiB. A child that writes without end
// costs no more memory than that; onOutput still sees every byte.
inline constexpr size_t kKeptOutput = 64 * 1024;

struct ChildResult {
  bool started = false;  // false: `error` says why nothing ran
  int exitCode = -1;     // the exit status; 128 + N when killed by signal N
  // Standard output and error combined, when captured and waited for: the last kKeptOutput bytes.
  std::string output;
  bool outputCut = false;  // the output was longer: its front was dropped
  bool timedOut = false;   // killed at the time limit; exitCode tells the signal
  std::string error;     // why the child could not start ("fork/exec <program>: <reason>")
  int pid = -1;
};

ChildResult runChild(const ChildSpec& spec);

// Whether killChild may be asked to end this child: its process id reaches the
// caller while it runs (onStarted, or a child not waited for), or its time
// limit ends it. Such a child
// heads a group that whatever it starts joins (a process group on POSIX, a job
// object on Windows), and killChild ends the whole group. Any other child
// stays in the program's own group, so a Ctrl-C at the terminal reaches it as
// it reaches the program.
inline bool endable(const ChildSpec& spec) {
  return !spec.wait || static_cast<bool>(spec.onStarted) || spec.timeLimit.has_value();
}

// Whether an environment entry ("NAME=value", or a bare name) is one of the
// program's own settings, which children never inherit. Names compare without
// case, as Windows compares them.
bool withheldFromChildren(std::string_view entry);

// The last kKeptOutput bytes of a stream given in pieces, kept in one pass.
class OutputTail {
 public:
  void add(std::string_view piece);
  // Moves the kept text into the result.
  void finishInto(ChildResult& result);

 private:
  std::string kept_;
  bool cut_ = false;
};

// Kills a child with everything it started (see endable) and waits for it to
// end, so it leaves no zombie. The error text, empty on success.
std::string killChild(int pid);

// Whether a child started without waiting has already ended: its exit status
// (128 + N when killed by signal N), and the child is reaped; nullopt while it
// runs. Never blocks.
std::optional<int> childEnded(int pid);

// The full path of an executable found in the PATH's absolute directories;
// never the working directory. Empty when there is none.
std::string findExecutable(const std::string& name);

}  // namespace vorla::platform
