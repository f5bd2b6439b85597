#pragma once
// The git executable run on one working copy and on nothing else: git is
// pointed at <dir>/.git with <dir> as its work tree and never looks for a
// repository above dir, so a folder that is no working copy of its own makes
// git fail instead of acting on an enclosing repository (a home kept in git).
#include <string>
#include <vector>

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

// The output's first line, without its line end.
std::string firstLine(const std::string& output);

}  // namespace vorla::scm
