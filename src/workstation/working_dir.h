#pragma once
// The component directory that up and down work in.
#include <string>

namespace vorla::workstation {

// The error text when `current` is not <home>/vorlasdk/ms<name>/dk<name> holding
// the file okteto.yml and the directory src; empty when it is.
std::string checkWorkingDir(const std::string& current, const std::string& home);

// The same for the current directory and UserHomeDir (the home the working
// root of the developer command is made in).
std::string checkValidWorkingDir();

}  // namespace vorla::workstation
