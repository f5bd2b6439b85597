// Clone and pull through the in-process git library (libgit2 over libssh2).
#include <git2.h>

#include <memory>

#include "scm/git_transport.h"
#include "scm/known_hosts.h"
#include "scm/progress_text.h"
#include "scm/transfer_watchdog.h"

namespace vorla::scm {
namespace {

// Shared by the callbacks of one operation.
struct Session {
  // The watchdog is tied to this one url and the process-wide time-outs, so every clone or pull
  // builds its own Session.
  Session(std::string key, ProgressSink sink, const std::string& url)
      : keyPath(std::move(key)), showProgress(std::move(sink)), watchdog(url, sshTimeouts()) {}
  std::string keyPath;
  ProgressSink showProgress;
  // Counted per Session, so each clone or pull gets one try with its key.
  int credentialCalls = 0;
  std::string refusal;  // why this code stopped the connection (preferred to the library's text)
  ProgressText progress;
  TransferSink showTransfer;
  DeltaSink showDeltas;
  TransferWatchdog watchdog;
  // Stays null for a pull, so the callbacks test the pointer before asking it.
  const TransferCancel* cancel = nullptr;

  // Hands out the text that had no line end yet when the transfer returned; both callers run it
  // before they build an error text, so the server's last words come first.
  void flushProgress() {
    const std::string rest = progress.finish();
    if (!rest.empty() && showProgress) showProgress(rest);
  }
};

// Declared first in both entry points and so destroyed last: the library must still be up while
// the handles declared after it are freed.
struct LibraryUser {
  LibraryUser() { git_libgit2_init(); }
  ~LibraryUser() { git_libgit2_shutdown(); }
};

// Must be read right after the failing call, since a later library call can replace the message.
// The text is copied out before the caller's handles are freed.
std::string lastError() {
  const git_error* e = git_error_last();
  return e && e->message ? e->message : "the git library failed without a message";
}

// A time-out found by the watchdog comes first, then a refusal set by a callback, then the
// library's own message, which may only tell of the connection these two ended.
std::string failureText(const Session& s) {
  if (std::string silent = s.watchdog.expired(); !silent.empty()) return silent;
  return s.refusal.empty() ? lastError() : s.refusal;
}

int giveCredentials(git_credential** out, const char*, const char*, unsigned int allowed, void* payload) {
  auto& s = *static_cast<Session*>(payload);
  s.watchdog.alive();
  // The library asks again for as long as the server refuses; the same key would loop.
  if (++s.credentialCalls > 1) {
    s.refusal = "the server refused the key " + s.keyPath;
    return GIT_EUSER;
  }
  // allowed is a bit mask of the methods on offer; one without the SSH key bit ends the attempt,
  // as this code has nothing else to give.
  if (!(allowed & GIT_CREDENTIAL_SSH_KEY)) {
    s.refusal = "the server does not accept SSH key authentication";
    return GIT_EUSER;
  }
  // The user name is fixed to "git", whatever the url says. No public key path and no passphrase
  // are passed, so the private key file has to do on its own.
  return git_credential_ssh_key_new(out, "git", nullptr, s.keyPath.c_str(), nullptr);
}

// A type without a case here becomes Unknown, and checkHostKey gets to judge it as such.
HostKeyType hostKeyType(git_cert_ssh_raw_type_t type) {
  switch (type) {
    case GIT_CERT_SSH_RAW_TYPE_RSA: return HostKeyType::Rsa;
    case GIT_CERT_SSH_RAW_TYPE_KEY_ECDSA_256: return HostKeyType::Ecdsa256;
    case GIT_CERT_SSH_RAW_TYPE_KEY_ECDSA_384: return HostKeyType::Ecdsa384;
    case GIT_CERT_SSH_RAW_TYPE_KEY_ECDSA_521: return HostKeyType::Ecdsa521;
    case GIT_CERT_SSH_RAW_TYPE_KEY_ED25519: return HostKeyType::Ed25519;
    default: return HostKeyType::Unknown;
  }
}

// 0 accepts the host; anything else refuses it.
int checkCertificate(git_cert* cert, int, const char* host, void* payload) {
  auto& s = *static_cast<Session*>(payload);
  s.watchdog.connected();
  const std::string hostName = host ? host : "";
  // Must come before the cast below: git_cert is only the common header, and the host key fields
  // exist for this cert_type alone.
  if (cert->cert_type != GIT_CERT_HOSTKEY_LIBSSH2) {
    s.refusal = "the server " + hostName + " offered no SSH host key";
    return GIT_EUSER;
  }
  auto* key = reinterpret_cast<git_cert_hostkey*>(cert);
  std::string raw;
  // Raw keys are binary and may hold zero bytes, hence the explicit length. raw stays empty when
  // the library supplies no raw key.
  if (key->type & GIT_CERT_SSH_RAW) raw.assign(key->hostkey, key->hostkey_len);
  // An empty answer accepts the host; any other text refuses it and is kept for failureText.
  s.refusal = checkHostKey(hostName, hostKeyType(key->raw_type), raw);
  return s.refusal.empty() ? 0 : GIT_EUSER;
}

// The server's progress text, whole lines at a time, so that it never lands
// in the middle of another line.
int showProgress(const char* text, int length, void* payload) {
  auto& s = *static_cast<Session*>(payload);
  s.watchdog.alive();
  // text has no terminating zero, so length alone bounds it; an unfinished line waits in progress
  // for the next call or for flushProgress.
  const std::string lines = s.progress.add(std::string_view(text, static_cast<size_t>(length)));
  if (!lines.empty() && s.showProgress) s.showProgress(lines);
  return s.cancel && s.cancel->cancelled() ? GIT_EUSER : 0;
}

// Reports to one sink per call: 450 of 1000 objects goes to showTransfer, 1000 of 1000 with 30
// deltas to showDeltas. A pack without deltas stays with showTransfer to the end. The non-zero
// return on a cancel makes the library abort.
int transferGoesOn(const git_indexer_progress* stats, void* payload) {
  auto& s = *static_cast<Session*>(payload);
  s.watchdog.alive();
  // Once every object is in, the deltas are resolved, as the git executable shows it.
  const bool resolving = stats && stats->total_deltas > 0 && stats->received_objects == stats->total_objects;
  if (resolving && s.showDeltas) s.showDeltas(stats->indexed_deltas, stats->total_deltas);
  else if (stats && s.showTransfer)
    s.showTransfer(stats->received_objects, stats->total_objects, stats->received_bytes);
  return s.cancel && s.cancel->cancelled() ? GIT_EUSER : 0;
}

git_remote_callbacks callbacksFor(Session& s) {
  git_remote_callbacks callbacks = GIT_REMOTE_CALLBACKS_INIT;
  callbacks.credentials = giveCredentials;
  callbacks.certificate_check = checkCertificate;
  callbacks.sideband_progress = showProgress;
  callbacks.transfer_progress = transferGoesOn;
  // The library keeps this bare address, so the Session has to stay in place until the clone or
  // fetch returns.
  callbacks.payload = &s;
  return callbacks;
}

// Frees a library handle on every return path. ptr is filled through its address and stays null
// when the call fails. Do not copy one: both copies would free the same handle.
template <class T, void (*Free)(T*)>
struct Owned {
  T* ptr = nullptr;
  ~Owned() { if (ptr) Free(ptr); }
};

// Moves the checked-out branch to the commit its upstream already has locally, so the fetch must
// come first. Returns an empty string on success, otherwise the reason.
std::string fastForward(git_repository* repo) {
  Owned<git_reference, git_reference_free> head, upstream, moved;
  if (git_repository_head(&head.ptr, repo) != 0) return lastError();
  if (!git_reference_is_branch(head.ptr)) return "the working copy is not on a branch";
  if (git_branch_upstream(&upstream.ptr, head.ptr) != 0) return lastError();
  Owned<git_annotated_commit, git_annotated_commit_free> theirs;
  if (git_annotated_commit_from_ref(&theirs.ptr, repo, upstream.ptr) != 0) return lastError();
  git_merge_analysis_t analysis;
  git_merge_preference_t preference;
  const git_annotated_commit* heads[] = {theirs.ptr};
  if (git_merge_analysis_for_ref(&analysis, &preference, repo, head.ptr, heads, 1) != 0) return lastError();
  // Also true when the local branch is ahead of its upstream: there is nothing to bring in.
  if (analysis & GIT_MERGE_ANALYSIS_UP_TO_DATE) return {};
  if (!(analysis & GIT_MERGE_ANALYSIS_FASTFORWARD))
    return std::string("cannot fast-forward ") + git_reference_shorthand(head.ptr) + " to " +
           git_reference_shorthand(upstream.ptr) + ": the histories have diverged";
  Owned<git_object, git_object_free> target;
  if (git_object_lookup(&target.ptr, repo, git_annotated_commit_id(theirs.ptr), GIT_OBJECT_COMMIT) != 0)
    return lastError();
  git_checkout_options checkout = GIT_CHECKOUT_OPTIONS_INIT;
  checkout.checkout_strategy = GIT_CHECKOUT_SAFE;
  // Files first, then the branch. The safe strategy fails rather than overwrite local changes, and
  // the branch then still names the old commit. Moved first, the branch would make the old files
  // look like local edits.
  if (git_checkout_tree(repo, target.ptr, &checkout) != 0) return lastError();
  if (git_reference_set_target(&moved.ptr, head.ptr, git_annotated_commit_id(theirs.ptr), "pull: fast-forward") != 0)
    return lastError();
  return {};
}

}  // namespace

std::string cloneWithLibrary(const CloneRequest& request) {
  LibraryUser library;
  Session s(request.keyPath, request.showProgress, request.url);
  s.cancel = request.cancel;
  // A cancel shuts the connection down under the library, which then returns.
  const TransferStopScope stop(request.cancel, [&s] { s.watchdog.cancel(); });
  s.showTransfer = request.showTransfer;
  s.showDeltas = request.showDeltas;
  git_clone_options options = GIT_CLONE_OPTIONS_INIT;
  // Only the pointer is stored; request outlives the clone, so it stays valid.
  options.checkout_branch = request.branch.c_str();
  options.fetch_opts.callbacks = callbacksFor(s);
  Owned<git_repository, git_repository_free> repo;
  int rc = git_clone(&repo.ptr, request.url.c_str(), request.dir.c_str(), &options);
  s.flushProgress();
  if (rc == 0) return {};
  // The library gives this code when the target folder exists and is not empty.
  if (rc == GIT_EEXISTS) return "repo was already cloned" + failureText(s);
  return "clone git repo error:" + failureText(s);
}

std::string pullWithLibrary(const std::string& workdir, const std::string& keyPath, const ProgressSink& progress) {
  LibraryUser library;
  Owned<git_repository, git_repository_free> repo;
  // Without the no-search flag a plain folder inside another repository would open that outer one
  // and pull there.
  if (git_repository_open_ext(&repo.ptr, workdir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) != 0)
    return lastError();
  if (git_repository_is_bare(repo.ptr)) return "the repository in " + workdir + " is bare";
  Owned<git_remote, git_remote_free> origin;
  if (git_remote_lookup(&origin.ptr, repo.ptr, "origin") != 0) return lastError();
  const char* url = git_remote_url(origin.ptr);
  Session s(keyPath, progress, url ? url : "");
  git_fetch_options fetch = GIT_FETCH_OPTIONS_INIT;
  fetch.callbacks = callbacksFor(s);
  // Null refspecs mean the ones configured for origin; this updates the remote-tracking branches
  // only, and fastForward then moves the local branch.
  int rc = git_remote_fetch(origin.ptr, nullptr, &fetch, nullptr);
  s.flushProgress();
  if (rc != 0) return failureText(s);
  return fastForward(repo.ptr);
}

}  // namespace vorla::scm
