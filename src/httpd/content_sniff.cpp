/*
 * Guesses a MIME type from leading bytes by trying signature groups in a fixed order, where the
 * first hit wins. Markup and PDF come first, then the pattern table, the MP4 and WebM parsers, and
 * the archive table. Only when all of these fail does a scan for control bytes choose between
 * binary and plain text. The helpers keep no state and check lengths themselves, except
 * bigEndian32, whose caller must do so.
 */
#include "httpd/content_sniff.h"

#include <array>
#include <cstdint>

namespace vorla::httpd {
namespace {

// The bytes must be stored already masked, since only the data is ANDed, and a non-empty mask must
// be as long as the bytes. The sv suffix matters: it keeps the zero bytes inside a literal in its
// length.
struct Pattern {
  std::string_view bytes, mask;  // mask empty: every byte must match
  std::string_view type;
};

using namespace std::string_view_literals;

bool isWhitespace(unsigned char c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

bool matches(std::string_view data, std::string_view bytes, std::string_view mask) {
  if (data.size() < bytes.size()) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char m = mask.empty() ? 0xFF : static_cast<unsigned char>(mask[i]);
    // A zero mask byte accepts anything: the four size bytes after "RIFF" become 0 and equal the
    // stored 0.
    if ((static_cast<unsigned char>(data[i]) & m) != static_cast<unsigned char>(bytes[i])) return false;
  }
  return true;
}

// An HTML tag opener: case-insensitive, after leading whitespace, followed by
// a space or ">".
bool htmlTag(std::string_view data, std::string_view tag) {
  size_t i = 0;
  while (i < data.size() && isWhitespace(static_cast<unsigned char>(data[i]))) ++i;
  data.remove_prefix(i);
  // One byte must remain after the tag for the terminator test, so data ending right after "<HTML"
  // does not match.
  if (data.size() <= tag.size()) return false;
  for (size_t k = 0; k < tag.size(); ++k) {
    char c = data[k];
    // Only the data is raised to upper case, so the tags in the table must be written in upper
    // case.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != tag[k]) return false;
  }
  return data[tag.size()] == ' ' || data[tag.size()] == '>';
}

bool skipsWhitespaceThenMatches(std::string_view data, std::string_view bytes) {
  size_t i = 0;
  while (i < data.size() && isWhitespace(static_cast<unsigned char>(data[i]))) ++i;
  return matches(data.substr(i), bytes, {});
}

std::string_view scriptableType(std::string_view data) {
  static constexpr std::array kTags = {"<!DOCTYPE HTML"sv, "<HTML"sv, "<HEAD"sv, "<SCRIPT"sv,
                                       "<IFRAME"sv,        "<H1"sv,   "<DIV"sv,  "<FONT"sv,
                                       "<TABLE"sv,         "<A"sv,    "<STYLE"sv, "<TITLE"sv,
                                       "<B"sv,             "<BODY"sv, "<BR"sv,   "<P"sv,
                                       "<!--"sv};
  for (std::string_view tag : kTags)
    if (htmlTag(data, tag)) return "text/html";
  // Unlike the tags, this is case-sensitive and needs no terminator; the PDF mark below must stand
  // at the very first byte.
  if (skipsWhitespaceThenMatches(data, "<?xml")) return "text/xml";
  if (matches(data, "%PDF-", {})) return "application/pdf";
  return {};
}

uint32_t bigEndian32(std::string_view d, size_t at) {
  uint32_t v = 0;
  // Without the unsigned cast a byte from 0x80 up could be sign-extended and overwrite the higher
  // bits.
  for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(d[at + k]);
  return v;
}

bool mp4Signature(std::string_view d) {
  if (d.size() < 12) return false;
  const uint32_t boxSize = bigEndian32(d, 0);
  // The whole box must lie within the data, which also keeps the reads in the loop below in range.
  if (d.size() < boxSize || boxSize % 4 != 0) return false;
  if (d.substr(4, 4) != "ftyp") return false;
  if (d.substr(8, 3) == "mp4") return true;
  // Bytes 12 to 15 are skipped as they hold no brand: a box of 24 bytes is checked at 8, 16 and
  // 20.
  for (size_t read = 16; read < boxSize; read += 4)
    if (d.substr(read, 3) == "mp4") return true;
  return false;
}

// The length of the EBML variable-size integer that starts at d[at].
size_t vintLength(std::string_view d, size_t at) {
  // The length is one more than the number of leading zero bits, at most 8: 0x84 gives 1, 0x42
  // gives 2.
  unsigned mask = 0x80;
  size_t size = 1;
  while (size < 8 && at < d.size() && (static_cast<unsigned char>(d[at]) & mask) == 0) {
    mask >>= 1;
    ++size;
  }
  return size;
}

// An EBML header whose DocType element (0x42 0x82) says "webm", zero bytes
// allowed before the text.
bool webmSignature(std::string_view d) {
  if (d.size() < 4 || d.substr(0, 4) != "\x1A\x45\xDF\xA3"sv) return false;
  for (size_t iter = 4; iter + 1 < d.size() && iter < 38; ++iter) {
    if (d[iter] != '\x42' || d[iter + 1] != '\x82') continue;
    size_t at = iter + 2;
    if (at >= d.size()) return false;
    at += vintLength(d, at);
    if (at + 4 >= d.size()) return false;
    while (at < d.size() && d[at] == '\0') ++at;
    // A mismatch does not end the search, as the two id bytes may occur by chance earlier.
    if (d.substr(at, 4) == "webm") return true;
  }
  return false;
}

// Patterns tried in order after the scriptable ones.
constexpr std::array kPatterns = {
    Pattern{"%!PS-Adobe-"sv, {}, "application/postscript"sv},
    Pattern{"\xFE\xFF\x00\x00"sv, "\xFF\xFF\x00\x00"sv, "text/plain"sv},
    Pattern{"\xFF\xFE\x00\x00"sv, "\xFF\xFF\x00\x00"sv, "text/plain"sv},
    Pattern{"\xEF\xBB\xBF\x00"sv, "\xFF\xFF\xFF\x00"sv, "text/plain"sv},
    // images
    Pattern{"\x00\x00\x01\x00"sv, {}, "image/x-icon"sv},
    Pattern{"\x00\x00\x02\x00"sv, {}, "image/x-icon"sv},
    Pattern{"BM"sv, {}, "image/bmp"sv},
    Pattern{"GIF87a"sv, {}, "image/gif"sv},
    Pattern{"GIF89a"sv, {}, "image/gif"sv},
    Pattern{"RIFF\x00\x00\x00\x00WEBPVP"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv,
            "image/webp"sv},
    Pattern{"\x89PNG\r\n\x1A\n"sv, {}, "image/png"sv},
    Pattern{"\xFF\xD8\xFF"sv, {}, "image/jpeg"sv},
    // audio and video
    Pattern{"FORM\x00\x00\x00\x00" "AIFF"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv,
            "audio/aiff"sv},
    Pattern{"ID3"sv, {}, "audio/mpeg"sv},
    Pattern{"OggS\x00"sv, {}, "application/ogg"sv},
    Pattern{"MThd\x00\x00\x00\x06"sv, {}, "audio/midi"sv},
    Pattern{"RIFF\x00\x00\x00\x00" "AVI "sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv,
            "video/avi"sv},
    Pattern{"RIFF\x00\x00\x00\x00WAVE"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv,
            "audio/wave"sv},
};

constexpr std::array kArchives = {
    Pattern{"\x1F\x8B\x08"sv, {}, "application/x-gzip"sv},
    Pattern{"PK\x03\x04"sv, {}, "application/zip"sv},
    Pattern{"Rar \x1A\x07\x00"sv, {}, "application/x-rar-compressed"sv},
};

// Tab, line feed, form feed, carriage return and escape (0x1B) count as text.
bool isBinaryByte(unsigned char c) {
  return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F);
}

}  // namespace

std::string sniffContentType(std::string_view header) {
  if (std::string_view t = scriptableType(header); !t.empty()) return std::string(t);
  for (const Pattern& p : kPatterns)
    if (matches(header, p.bytes, p.mask)) return std::string(p.type);
  if (mp4Signature(header)) return "video/mp4";
  if (webmSignature(header)) return "video/webm";
  for (const Pattern& p : kArchives)
    if (matches(header, p.bytes, p.mask)) return std::string(p.type);
  // Zero is a binary byte, so a zero-padded header without a known signature gives
  // application/octet-stream; an empty one gives text/plain.
  for (char c : header)
    if (isBinaryByte(static_cast<unsigned char>(c))) return "application/octet-stream";
  return "text/plain";
}

}  // namespace vorla::httpd
