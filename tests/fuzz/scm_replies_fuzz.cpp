// The issue tracker's and the git host's reply decoders on any bytes: nothing
// escapes them, a failure names the reply and never starts with the JSON
// library's own tag, and a decoded reply decodes alike from its members alone.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "scm/host_replies.h"

namespace {

template <class T>
void checkFailure(const vorla::util::Result<T>& result, const std::string& reply) {
  if (result.ok()) return;
  const std::string& error = result.error();
  const std::string prefix = "cannot read the " + reply + ": ";
  if (error.rfind(prefix, 0) != 0) __builtin_trap();
  if (error.compare(prefix.size(), 15, "[json.exception") == 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorla::scm;
  const std::string body(reinterpret_cast<const char*>(data), size);

  const auto issue = decodeTrackedIssue(body);
  checkFailure(issue, "issue tracker's reply");
  if (issue.ok()) {
    const auto& i = issue.value();
    nlohmann::json again = {{"id", i.id}, {"key", i.key},
                            {"fields", {{"summary", i.summary}, {"assignee", {{"displayName", i.assignee}}}}}};
    std::string text;
    try {
      text = again.dump();
    } catch (const nlohmann::json::exception&) {  // text that is not UTF-8 cannot be written back
      text.clear();
    }
    if (!text.empty()) {
      const auto reread = decodeTrackedIssue(text);
      if (!reread.ok() || reread.value().key != i.key || reread.value().summary != i.summary) __builtin_trap();
    }
  }
  checkFailure(decodeDevStatus(body), "issue tracker's development details");
  checkFailure(decodeCloneHref(body), "git host's repository reply");
  checkFailure(decodeHostRef(body), "git host's reference reply");
  return 0;
}
