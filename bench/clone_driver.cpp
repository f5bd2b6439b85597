// Clones one repository through the program's own clone (CloneRepo) for
// bench/clone.sh: clone_driver <host> <workspace> <repo> <branch> <key file in ~/.ssh>
#include <iostream>

#include "console/process_exit.h"
#include "scm/git_clone.h"
#include "platform/home_dir.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: clone_driver HOST WORKSPACE REPO BRANCH KEYFILE\n";
    return 2;
  }
  vorla::LoginRes session;
  session.UrlGit = argv[1];
  session.WorkspaceGit = argv[2];
  const vorla::RepoListStruct repo{"bench", argv[3], "1"};
  const std::string dir = vorla::platform::UserHomeDir() + "/vorlasdk/bench/" + argv[3];
  try {
    auto cloned = vorla::CloneRepo(session, dir, argv[4], repo, argv[5]);
    if (!cloned.ok()) {
      std::cerr << cloned.error() << "\n";
      return 1;
    }
  } catch (const vorla::ProcessExit& e) {
    return e.status;
  }
  return 0;
}
