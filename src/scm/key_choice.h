#pragma once
// The key-choice file's text (sshKey.json): a JSON object mapping a tenant to
// the file name of its private key. Pure: text in, text out.
#include <optional>
#include <string>
#include <string_view>

namespace vorla::scm {

// The key file chosen for the tenant; "" when the text is no JSON object (or
// one nested too deep) or holds no text for the tenant.
std::string chosenKeyFile(std::string_view fileText, const std::string& tenant);

// The file's text with the tenant's choice set and every other entry kept (a
// text that is no JSON object starts empty). nullopt when the tenant or the
// key file name is not UTF-8, which a JSON text cannot hold as it is.
std::optional<std::string> withKeyChoice(std::string_view fileText, const std::string& tenant,
                                         const std::string& keyFile);

}  // namespace vorla::scm
