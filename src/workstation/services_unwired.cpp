// Stand-ins until the source-control and cluster-credential functions are
// wired in services_wiring.cpp (which replaces this file): each one fails with
// a clear text instead of pretending to work.
#include "workstation/services.h"

#include "console/io.h"

namespace vorla::workstation {
namespace {

// Builds the one wording shared by the functions below: "git clone" becomes "git clone is not
// available in this build".
std::string unavailable(const char* what) { return std::string(what) + " is not available in this build"; }

}  // namespace

// The table is built by the lambda on the first call and kept for the rest of the process, so
// callers may hold the returned reference.
const WorkstationServices& productionServices() {
  static const WorkstationServices services = [] {
    using RS = net::Result<std::string>;
    WorkstationServices s;
    s.checkKeyFile = [](const LoginRes&) { return RS::failure(unavailable("the SSH key choice")); };
    // Functions that return a Result report the text through failure, so a caller testing ok()
    // takes its error path and finds no value to use.
    s.checkIssue = [](const std::string&, const std::string&, const LoginRes&) {
      return RS::failure(unavailable("the issue check"));
    };
    // Here the returned string is itself the error, and empty would mean success. The text must
    // therefore stay non-empty, or the caller would go on as if the branch existed.
    s.checkIssueBranch = [](const std::string&, const std::string&, const std::string&, const std::string&,
                            const Istanza&, const LoginRes&) { return unavailable("the issue branch check"); };
    s.cloneRepo = [](const LoginRes&, const std::string&, const std::string&, const RepoListStruct&,
                     const std::string&) { return RS::failure(unavailable("git clone")); };
    s.pullBranch = [](const std::string&, const std::string&, const std::string&) { return unavailable("git pull"); };
    s.gitStash = s.gitFetch = s.gitStashApply = [](const std::string&) {
      io::out() << unavailable("git") << "\n";
    };
    // A void function has no way to hand back an error, so the text is printed and the caller
    // carries on.
    s.gitMerge = [](const std::string&, const std::string&) { io::out() << unavailable("git merge") << "\n"; };
    s.keycloakIdToken = [](const std::string&, const std::string&) {
      return RS::failure(unavailable("the identity token"));
    };
    s.gcpAccessToken = [](const std::string&) { return RS::failure(unavailable("the cluster access token")); };
    // Same convention as pullBranch: non-empty text means the file was not written.
    s.writeKubeconfig = [](const std::string&, const std::string&, const std::string&) {
      return unavailable("the kubeconfig file");
    };
    return s;
  }();
  return services;
}

}  // namespace vorla::workstation
