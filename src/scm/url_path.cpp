#include "scm/url_path.h"

#include "net/url.h"

namespace vorla::scm {

std::string pathSegment(const std::string& name) {
  if (name == ".") return "%2E";
  if (name == "..") return "%2E%2E";
  return net::percentEncode(name);
}

}  // namespace vorla::scm
