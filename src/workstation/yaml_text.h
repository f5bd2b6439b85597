#pragma once
// Paths written into the tool's shell command so that they read back as the
// same values.
#include <string>

namespace vorla::workstation {

// A path for the shell: as it stands when made of [A-Za-z0-9/._-] only,
// otherwise single-quoted.
std::string shellWord(const std::string& path);

}  // namespace vorla::workstation
