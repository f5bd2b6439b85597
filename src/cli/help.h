#pragma once
// The help texts: the banner (the root command's long text), the grouped
// listing printed when no command is given, and the help of one command.
#include <string>
#include <vector>

#include "cli/command_table.h"

namespace vorla::cli {

std::string bannerText();
// The banner and the command listing; summaries in table order.
std::string renderRootHelp(const std::vector<std::string>& summaries);
std::string renderCommandHelp(const CommandSpec& spec, const std::string& summary);

}  // namespace vorla::cli
