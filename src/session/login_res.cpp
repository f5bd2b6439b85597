/*
 * Copies a login without its "@" and "." characters: "a.b@c" gives "abc", and an empty login stays
 * empty.
 */
#include "session/login_res.h"

#include <algorithm>

namespace vorla {

std::string cleanLogin(const std::string& login) {
  std::string clean;
  std::copy_if(login.begin(), login.end(), std::back_inserter(clean),
               [](char c) { return c != '@' && c != '.'; });
  return clean;
}

}  // namespace vorla
