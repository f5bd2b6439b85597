#pragma once
// The yes/no confirmation: "<question> [y/N]: " with the answer typed on the
// same line, no being the default.
#include <string>

namespace vorla::console {

// True only for the answer made of exactly "y".
bool askConfirm(const std::string& question);
// Any answer but "y" prints "", "Bye", "" and ends the process with status 0.
void confirmOrBye(const std::string& question);

}  // namespace vorla::console
