#pragma once
// The answers a command was given by name on the command line, and those its
// questions have taken so far, given or asked. A chooser that finds its answer
// here asks nothing; the answers taken give the command line that runs the
// same command again without questions.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_name.h"
#include "util/shell_word.h"

namespace vorla::choosers {

// The shell a user pastes a command line into: PowerShell in the Windows
// console (the shell the completion script is for), a POSIX shell elsewhere.
inline CommandShell consoleShell() {
  return platform::systemName() == "windows" ? CommandShell::PowerShell : CommandShell::Posix;
}

// The names of the answers, as the long options spell them without "--".
namespace answer {
inline constexpr std::string_view kTenant = "tenant";  // asked at the login
inline constexpr std::string_view kCluster = "cluster";
inline constexpr std::string_view kEnv = "env";
inline constexpr std::string_view kMs = "ms";
inline constexpr std::string_view kApp = "app";
inline constexpr std::string_view kContainer = "container";
inline constexpr std::string_view kTag = "tag";
inline constexpr std::string_view kPipeline = "pipeline";
inline constexpr std::string_view kPodVersion = "pod-version";
inline constexpr std::string_view kIgnoreLock = "ignore-lock";
inline constexpr std::string_view kPublishDesign = "publish-design";
inline constexpr std::string_view kYes = "yes";
inline constexpr std::string_view kNamespace = "namespace";  // migrate: the destination
inline constexpr std::string_view kAction = "action";  // developer: continue, init, hotfix
inline constexpr std::string_view kIssue = "issue";
inline constexpr std::string_view kSetStatus = "set-status";  // envstatus: "lock" or "unlock"
inline constexpr std::string_view kSshKey = "ssh-key";
inline constexpr std::string_view kRepo = "repo";  // review: one of the issue's repositories
}  // namespace answer

// A yes/no answer is "y" or "n".
inline constexpr std::string_view kAnswerYes = "y";
inline constexpr std::string_view kAnswerNo = "n";

class Answers {
 public:
  // The command as it is typed again, options that are no answers included
  // ("promote --canary").
  explicit Answers(std::string command = "") : command_(std::move(command)) {}

  // An answer given on the command line; a repeatable one may come many times.
  void give(std::string_view name, std::string value);
  // Whether any answer was given under the name.
  bool isGiven(std::string_view name) const;
  // The next given answer under the name not taken yet; none when every one
  // was taken or none was given.
  std::optional<std::string> takeGiven(std::string_view name);
  // Whether answers were given under the name and every one is taken.
  bool everyGivenTaken(std::string_view name) const;

  // The answer a question took, given or asked, in the order of the questions.
  void record(std::string_view name, std::string value);
  void recordYesNo(std::string_view name, bool yes);
  // The answer the login took (the tenant). The login's questions, like its
  // prompts, are no reason to print the line that runs the command again;
  // when it is printed, it carries this answer after the command's own.
  void recordAtLogin(std::string_view name, std::string value);
  // A question was put to the user.
  void noteAsked() { asked_ = true; }
  bool askedSomething() const { return asked_; }
  // The user chose a row whose name another row shows too ("'Development
  // cluster' names 2 clusters"): no command line repeats this run by name.
  void noteUnrepeatable(std::string why) {
    if (unrepeatable_.empty()) unrepeatable_ = std::move(why);
  }
  const std::string& unrepeatable() const { return unrepeatable_; }

  const std::string& command() const { return command_; }
  struct Taken {
    std::string name;
    std::string value;  // for a yes/no answer "y" or "n"
    bool yesNo = false;
  };
  const std::vector<Taken>& taken() const { return taken_; }
  const std::vector<Taken>& takenAtLogin() const { return takenAtLogin_; }

 private:
  std::string command_;
  std::map<std::string, std::vector<std::string>, std::less<>> given_;
  std::map<std::string, size_t, std::less<>> used_;
  std::vector<Taken> taken_;
  std::vector<Taken> takenAtLogin_;
  bool asked_ = false;
  std::string unrepeatable_;
};

// The command line that runs the command again with the answers taken, the
// login's last: "vorlasdk <command> --cluster GKE --env int --yes --tenant
// Acme", each value a word of the shell: PowerShell in the Windows console, a
// POSIX shell elsewhere.
// A yes answer is the bare option, a no answer "--no-<name>".
std::string rerunCommandLine(const Answers& answers, CommandShell shell = consoleShell());

// After an interactive run that queues or changes something: on a terminal,
// the line "Run it again without questions: <command line>". Nothing without
// a terminal, nothing when no question was asked, nothing without answers.
// A line that would carry a secret this process holds is not printed; a run
// whose choice shares its name with another row prints, in its place, "This
// run cannot be repeated by name: <why>".
void printRerunLine(const Answers* answers);

}  // namespace vorla::choosers
