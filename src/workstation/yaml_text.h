#pragma once
// Texts written into the manifest and into the tool's shell command so that
// they read back as the same values.
#include <string>

namespace vorla::workstation {

// The text as it stands when YAML reads it back as that same string; otherwise
// a double-quoted YAML scalar with escapes (line breaks, ": ", " #", a leading
// indicator or quote, control characters, blanks at either end).
std::string yamlScalar(const std::string& text);

// A path for the shell: as it stands when made of [A-Za-z0-9/._-] only,
// otherwise single-quoted.
std::string shellWord(const std::string& path);

}  // namespace vorla::workstation
