#pragma once
// The git executable run on one working copy and on nothing else: git is
// pointed at <dir>/.git with <dir> as its work tree and never looks for a
// repository above dir, so a folder that is no working copy of its own makes
// git fail instead of acting on an enclosing repository (a home kept in git).
// Every git child, a clone too, runs without the user's variables that would
// point git at another repository, index or object store, or add settings of
// their own (see clearedForGit).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_process.h"

namespace vorla::scm {

struct GitRun {
  bool started = false;  // false: git did not run at all (missing, unusable folder)
  bool ok = false;
  std::string output;    // combined output of git
  std::string error;     // why it failed, empty when it succeeded
};

// sshCommand: how git reaches a server over SSH (see sshCommandFor); without
// one, SSH runs in batch mode with the user's known_hosts and no chosen key.
GitRun runGitOn(const std::string& dir, std::vector<std::string> args, const std::string& sshCommand = "");

// A git child with these arguments: the executable from the PATH, the
// redirecting variables cleared, never a prompt for a password. nullopt when
// git is not installed.
std::optional<platform::ChildSpec> gitChild(std::vector<std::string> args, const std::string& sshCommand);

// Whether a variable of the user's environment is kept from git: those that
// locate the repository, its index, objects, namespace or replacement refs,
// that inject configuration (GIT_CONFIG_PARAMETERS, GIT_CONFIG_COUNT with its
// GIT_CONFIG_KEY_n/GIT_CONFIG_VALUE_n), or that choose the programs git runs
// (its SSH, its helpers, its templates). Ordinary ones (GIT_TRACE, HOME,
// GIT_CONFIG_GLOBAL) stay. Names compare without case, as Windows compares them.
bool clearedForGit(std::string_view name);

// The message when git is missing from the PATH.
inline constexpr const char* kGitMissing = "git is not installed (not found in PATH)";

// The output's first line, without its line end.
std::string firstLine(const std::string& output);

}  // namespace vorla::scm
