#pragma once
// Standard base64 (RFC 4648 alphabet, with "=" padding).
#include <optional>
#include <string>
#include <string_view>

namespace vorla::util {

std::string base64Encode(std::string_view bytes);

// The decoded bytes, or nullopt with `error` set to a text that names the
// first offending input byte ("illegal base64 data at input byte 3").
std::optional<std::string> base64Decode(std::string_view text, std::string* error = nullptr);

}  // namespace vorla::util
