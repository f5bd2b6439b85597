#pragma once
// An address as the doctor shows it: scheme, host, port and path as they
// are, while the user information, the query and the fragment, which may
// carry a password or a token, are shown as "***".
#include <string>

namespace vorla::doctor {

// "https://user:pw@h:8443/p?token=x#f" -> "https://***@h:8443/p?***#***";
// without a scheme the authority starts the text ("user@h:22" -> "***@h:22").
std::string shownAddress(const std::string& address);

}  // namespace vorla::doctor
