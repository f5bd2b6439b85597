#pragma once
// The help texts: the banner (the root command's long text), the grouped
// listing printed when no command is given, and the help of one command.
#include <string>
#include <vector>

#include "cli/command_table.h"

namespace vorla::cli {

std::string bannerText();
// The banner and the command listing.
std::string renderRootHelp(const SummaryColors& colors);
std::string renderCommandHelp(const CommandSpec& spec, const SummaryColors& colors);

}  // namespace vorla::cli
