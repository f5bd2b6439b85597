// The second half of the developer command: the branches on the git host,
// the working root and one folder per component, and the closing box.
#include <filesystem>

#include "console/colors.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "util/strings.h"
#include "platform/home_dir.h"
#include "workstation/cluster_login.h"
#include "workstation/developer.h"
#include "workstation/ms_detail.h"
#include "workstation/okteto_files.h"

namespace vorla::workstation {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void endWith(const std::string& text) {
  io::out() << util::shownText(text) << "\n";
  exitProcess(1);
}

// Makes the missing folders, then sets the mode on the last one only; parents made on the way keep
// the default mode. An existing folder is no error and gets the mode as well. As the mode is set
// afterwards, the umask does not reduce it.
void createDirs(const fs::path& dir, fs::perms perms, const std::string& prefix = "") {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec) fs::permissions(dir, perms, fs::perm_options::replace, ec);
  if (ec) endWith(prefix + "mkdir " + dir.string() + ": " + ec.message());
}

const fs::perms kSourcePerms = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;

RepoListStruct repoOf(const Pod& pod) { return {pod.Docker, pod.GitRepo, "1"}; }

// Init and hotfix: a fresh working copy, the manifest and the cluster access.
void freshComponent(const DeveloperPlan& plan, const LoginRes& loginRes, const std::string& secret,
                    const WorkstationServices& services, const Pod& pod, const fs::path& dir) {
  // Clearing comes first, because the src folder made next has to survive for the clone. A
  // non-empty text is an error and ends the command before this component is cloned.
  if (std::string cleared = services.clearComponentDir(dir.string()); !cleared.empty()) endWith(cleared);
  createDirs(dir / "src", kSourcePerms);
  const auto clone = services.cloneRepo(loginRes, (dir / "src").string(), plan.issueBranch, repoOf(pod), plan.keyFile);
  if (!clone.ok()) endWith(clone.error());
  io::out() << " + Generating KubeSync files\n";
  oktetoFiles(dir.string(), plan.userLogin, loginRes, loginRes.Stage, pod);
  // The two tokens have separate uses: the ID token goes into the access-rights request, the
  // access token into the kubeconfig. The request gets the team in lower case, the kubeconfig step
  // gets it as it stands.
  const ClusterTokens tokens = clusterTokens(services, secret);
  io::out() << " + Creating RBAC\n";
  const std::string rbac = CreateRbac(tokens.idToken, util::lowerAscii(loginRes.Team), loginRes);
  if (!rbac.empty()) endWith(rbac);
  writeKubeconfigOrEnd(services, tokens.accessToken, loginRes.Team);
  io::out() << " + KubeSync files generated\n";
}

void cloneMissing(const DeveloperPlan& plan, const LoginRes& loginRes, const WorkstationServices& services,
                  const Pod& pod, const std::string& src) {
  const auto clone = services.cloneRepo(loginRes, src, plan.issueBranch, repoOf(pod), plan.keyFile);
  if (!clone.ok()) endWith("Cloning Error: " + clone.error());
  const std::string pull = services.pullBranch(clone.value(), plan.issueBranch, plan.keyFile);
  if (!pull.empty()) endWith("Pull Error: " + pull);
}

// Continue: clone what is missing, refresh what is there, rewrite the manifest.
// A source folder that is no working copy of its own is cloned as a missing
// one; one without a commit or on another branch is reported, never merged into.
void continueComponent(const DeveloperPlan& plan, const LoginRes& loginRes, const WorkstationServices& services,
                       const Pod& pod, const fs::path& dir, bool chosen) {
  std::error_code ec;
  const std::string src = (dir / "src").string();
  // A failed existence test also gives false, so it leads to the branch that creates the folder. A
  // component that was not chosen gets an empty src there and no clone.
  if (!fs::exists(dir, ec)) {
    createDirs(src, kSourcePerms);
    if (chosen) {
      io::out() << "Repo directory is missing\n";
      cloneMissing(plan, loginRes, services, pod, src);
    }
  } else if (chosen) {
    io::out() << "Repo directory exists\n";
    const scm::CopyCheck copy = services.checkWorkingCopy(src, plan.issueBranch);
    if (!copy.why.empty()) io::out() << copy.why << "\n";
    if (copy.state == scm::CopyCheck::State::NotOwn) {
      // The component folder can exist without src, so src is made here before the clone.
      createDirs(src, kSourcePerms);
      cloneMissing(plan, loginRes, services, pod, src);
    } else if (copy.state == scm::CopyCheck::State::Usable) {
      // The order matters: local edits are stashed to be out of the way of the merge, the fetch
      // brings in the remote state before the merge, and the edits are put back last.
      services.gitStash(src);
      services.gitFetch(src, plan.keyFile);
      services.gitMerge(src, plan.refreshBranch);
      services.gitStashApply(src);
    }
  }
  oktetoFiles(dir.string(), plan.userLogin, loginRes, loginRes.Stage, pod);
}

}  // namespace

std::string closingBox(const std::string& folder) {
  const auto& c = console::libraryColors();
  const std::string stars(80, '*');
  const std::string empty = "*" + std::string(78, ' ') + "*\n";
  std::string run = "*   Run " + c.Yellow + "vorlasdk up" + c.Reset;
  // The visible text up to here is 19 characters, so 60 blanks and the star make 80, the width of
  // the star lines. The colour codes are not counted, as they take no room on the screen.
  run += std::string(79 - 19, ' ') + "*";
  return "\n\n" + stars + "\n" + empty +
         "*   Start the VPN to connect to the cluster                                    *\n" + empty +
         "*   Open folder " + c.Yellow + util::shownLine(folder) + c.Reset + " in your IDE             \n" + empty + run + "\n" +
         empty + stars + "\n\n\n";
}

void prepareWorkstation(const DeveloperPlan& plan, const LoginRes& loginRes, const std::string& secret,
                        const WorkstationServices& services) {
  io::out() << "\n" << std::string(47, '=') << "\n\n";
  // The issue branches are handled for all chosen components before a folder is touched, since the
  // clones below ask for plan.issueBranch.
  for (const auto& pod : plan.ms.Pods)
    if (plan.chosen.count(pod.Docker))
      services.checkIssueBranch(plan.action, plan.issueBranch, plan.sprintBranch, pod.GitRepo, plan.instance,
                                loginRes);

  io::out() << "Create home directory\n";
  // The prefix keeps hotfix working copies apart from ordinary ones: shop goes to
  // vorlasdk/hotfix-shop instead of vorlasdk/shop.
  const std::string leaf = plan.action == "hotfix" ? "hotfix-" + plan.instance.Microserv : plan.instance.Microserv;
  const fs::path root = fs::path(platform::UserHomeDir()) / "vorlasdk" / leaf;
  createDirs(root, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec);

  // Ends as the folder of the last chosen component in Pods order, for the closing box: with pods
  // a, b, c and a, b chosen it is b's. If none is chosen it stays the root.
  fs::path last = root;
  for (const auto& pod : plan.ms.Pods) {
    const fs::path dir = root / pod.Docker;
    const bool chosen = plan.chosen.count(pod.Docker) > 0;
    if (chosen) last = dir;
    // For init and hotfix, an unchosen component still gets its src folder, and whatever is
    // already in it stays.
    if (plan.action == "continue") continueComponent(plan, loginRes, services, pod, dir, chosen);
    else if (chosen) freshComponent(plan, loginRes, secret, services, pod, dir);
    else createDirs(dir / "src", kSourcePerms);
  }
  io::out() << closingBox(last.string());
}

}  // namespace vorla::workstation
