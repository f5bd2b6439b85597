#pragma once
// The header box and the session footer. The render functions build the text
// from the library's colour table as it is; Header and Footer blank that table
// first, then print.
#include <string>

#include "session/flag_map.h"
#include "session/login_res.h"

namespace vorla::console {

std::string renderHeader(const std::string& nome, const std::string& descr,
                         const std::string& qzToolVers);
// "Prod" only when the map holds the boolean false under "Canary"; otherwise "Canary".
std::string footerModeWord(const FlagMap* fflag);
std::string renderFooter(const LoginRes& loginres, const FlagMap* fflag);

void Header(const std::string& nome, const std::string& descr, const std::string& qzToolVers);
void Footer(const LoginRes& loginres, const FlagMap* fflag);

}  // namespace vorla::console
