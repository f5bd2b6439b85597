#pragma once
// The session footer under the command header: user, version and mode,
// sprint branches, cluster and environment. The render function builds the
// text from the library's colour table as it is; Footer blanks that table
// first, then prints.
#include <string>

#include "session/flag_map.h"
#include "session/login_res.h"

namespace vorla::cli {

// "Prod" only when the map holds the boolean false under "Canary"; otherwise "Canary".
std::string footerModeWord(const FlagMap* fflag);
std::string renderFooter(const LoginRes& loginres, const FlagMap* fflag);

void Footer(const LoginRes& loginres, const FlagMap* fflag);

}  // namespace vorla::cli
