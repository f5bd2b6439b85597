#pragma once
// Texts written as YAML scalars (the kubeconfig, the development-container
// manifest) so that every reader reads back the same string: yaml-cpp, and
// readers of YAML 1.1 (which take "yes", "on", "0755", "1:20" or "2024-01-02"
// for booleans, numbers and dates) as well as of YAML 1.2.
#include <string>
#include <string_view>

namespace vorla::util {

// Whether the text, written plain after "key: " or "- " in block context,
// reads back as this same string under YAML 1.1 and 1.2. A text of more than
// 256 bytes that starts with a digit, "+" or "." is never written plain.
bool yamlPlainReadsBack(std::string_view text);

// The text as it stands when yamlPlainReadsBack, otherwise a double-quoted
// scalar whose escapes cover quotes, backslashes, C0, DEL, C1 and the Unicode
// line and paragraph separators (which a reader would fold).
std::string yamlScalar(std::string_view text);

}  // namespace vorla::util
