#pragma once
// Parses JSON from outside (server replies, stored items) without letting the
// library's exceptions or a deep nesting escape: every fault is a text.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vorla::util {

// Arrays and objects nested deeper than this are refused: walking or copying
// such a value recurses once per level.
inline constexpr size_t kMaxJsonDepth = 512;

// The document, or nullopt with `error` set to the parser's text (for the
// caller's log, never to be shown as a reply's fault). A number beyond a
// double's range (1e999) does not spoil the document: it is read as a text of
// its digits, so a decoder that needs it finds no number there and one that
// does not need it goes on.
std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error);

// Like parseJson, for a decoder: on failure `error` is the decoder's own text
// naming what could not be read ("the QA tag could not be read: it is not
// JSON"), never the library's.
std::optional<nlohmann::json> readJson(std::string_view text, const std::string& what, std::string& error);

// The deepest nesting of arrays and objects in `text` (strings skipped).
size_t jsonNestingDepth(std::string_view text);

}  // namespace vorla::util
