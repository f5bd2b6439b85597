#include "doctor/shown_address.h"

namespace vorla::doctor {

std::string shownAddress(const std::string& address) {
  const size_t scheme = address.find("://");
  const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
  // The user information ends at the last "@" before the path: a password
  // may hold "@", "?" or "#" too, and what is doubtful is hidden.
  const size_t path = std::min(address.find('/', authority), address.size());
  const size_t at = path == authority ? std::string::npos : address.rfind('@', path - 1);
  const bool userInfo = at != std::string::npos && at >= authority;
  const size_t host = userInfo ? at : authority;
  const size_t rest = std::min(address.find_first_of("?#", host), address.size());
  std::string shown = address.substr(0, authority) + (userInfo ? "***" : "") + address.substr(host, rest - host);
  const size_t fragment = std::min(address.find('#', host), address.size());
  if (rest < fragment) shown += "?***";
  if (fragment < address.size()) shown += "#***";
  return shown;
}

}  // namespace vorla::doctor
