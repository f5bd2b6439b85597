/*
 * Converts bytes to padded base64 text and back, both directions resting on one alphabet from
 * which the reverse table is built at compile time. The decoder works in two passes: it drops line
 * breaks while noting where each kept character stood, then turns groups of four characters into
 * up to three bytes, so errors can name positions in the original input.
 */
#include "util/base64.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vorla::util {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> decodeTable() {
  std::array<int8_t, 256> t{};
  // -1 marks bytes outside the alphabet; "=" is one of them, so misplaced padding is refused by
  // the same test.
  for (auto& v : t) v = -1;
  for (size_t i = 0; i < kAlphabet.size(); ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr auto kDecode = decodeTable();

std::nullopt_t fail(std::string* error, size_t at) {
  if (error) *error = "illegal base64 data at input byte " + std::to_string(at);
  return std::nullopt;
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Going through uint8_t keeps bytes above 0x7f from being sign-extended over their neighbours'
    // bits.
    uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                 uint8_t(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One leftover byte gives two characters and "==", two give three and "=": "M" becomes "TQ==".
    uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text, std::string* error) {
  // Line breaks are tolerated (as the common decoders do), nothing else.
  std::string clean;
  std::vector<size_t> origin;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') continue;
    clean += text[i];
    origin.push_back(i);
  }
  if (clean.size() % 4 != 0) {
    // The error points at the start of the incomplete group: with 6 kept characters, at is 4.
    size_t at = clean.size() - clean.size() % 4;
    return fail(error, at < origin.size() ? origin[at] : text.size());
  }
  std::string out;
  out.reserve(clean.size() / 4 * 3);
  for (size_t q = 0; q < clean.size(); q += 4) {
    bool last = q + 4 == clean.size();
    uint32_t n = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = clean[q + k];
      // Padding counts only in the last group, as its fourth character or as both its third and
      // fourth.
      if (c == '=' && last && k >= 2 && (k == 3 || clean[q + 3] == '=')) {
        ++pad;
        n <<= 6;
        continue;
      }
      int8_t v = kDecode[static_cast<unsigned char>(c)];
      if (v < 0 || pad > 0) return fail(error, origin[q + k]);
      n = (n << 6) | uint32_t(v);
    }
    out += char((n >> 16) & 0xff);
    // Each "=" drops one output byte: "TQ==" has pad 2 and yields only "M".
    if (pad < 2) out += char((n >> 8) & 0xff);
    if (pad < 1) out += char(n & 0xff);
  }
  return out;
}

}  // namespace vorla::util
