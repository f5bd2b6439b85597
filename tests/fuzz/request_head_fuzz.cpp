// The download server's request head and path: the head ends at the first
// empty line, a parsed head has an origin-form target without blanks or
// control bytes, and the normalised path starts at the root, never holds a
// "." or ".." segment or an empty one, and normalises to itself.
#include <cstdint>
#include <string>
#include <string_view>

#include "httpd/request.h"
#include "httpd/route.h"

namespace {

void checkPath(std::string_view target) {
  const std::optional<std::string> path = vorla::httpd::normalisedPath(target);
  if (!path) return;
  if (path->empty() || path->front() != '/') __builtin_trap();
  std::string_view rest = std::string_view(*path).substr(1);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment.empty() || segment == "." || segment == "..") __builtin_trap();
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  if (path->find_first_of("%?") == std::string::npos && vorla::httpd::normalisedPath(*path) != path)
    __builtin_trap();
  (void)vorla::httpd::isDownloadRoute(*path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view received(reinterpret_cast<const char*>(data), size);
  checkPath(received);
  (void)vorla::httpd::firstQueryValue(received, "file");

  const size_t end = vorla::httpd::headEnd(received);
  if (end == std::string_view::npos) return 0;
  if (end > size || received[end - 1] != '\n') __builtin_trap();
  vorla::httpd::HeadError error{0};
  const auto head = vorla::httpd::parseHead(received.substr(0, end), error);
  if (!head) {
    if (error.status != 400 && error.status != 505) __builtin_trap();
    return 0;
  }
  if (head->method.empty() || head->target.empty() || head->target.front() != '/') __builtin_trap();
  for (char c : head->target)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) __builtin_trap();
  if (head->chunked && head->contentLength) __builtin_trap();
  checkPath(head->target);
  (void)vorla::httpd::firstQueryValue(head->target, "file");
  return 0;
}
