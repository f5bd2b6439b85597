/*
 * Prepares text for display by masking registered secrets and making control characters visible.
 * The secrets sit in one process-wide list behind a mutex, filled by maskInShownText and applied
 * by masked, so a secret has an effect only on texts handled after it was registered. shownText
 * and shownLine mask first and then pass the result through walk, which hasControlCharacter and
 * escapedControls also use, so all of them agree on what a control character is.
 */
#include "util/sanitize.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace vorla::util {
namespace {

bool isC0OrDel(unsigned char c) { return c < 0x20 || c == 0x7F; }
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence starting at i (lead and
// continuation bytes only checked), 0 when there is none.
size_t sequenceLength(std::string_view text, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  // Leads F5 to FF also come out as 3 here; the next line turns them away.
  const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if (!isContinuation(static_cast<unsigned char>(text[i + k]))) return 0;
  return length;
}

// Walks the text calling keep(bytes) for ordinary text and control(code) for
// each control character: C0 and DEL, and C1 whether UTF-8 encoded (C2 80..C2
// 9F) or a stray byte 80..9F. Other malformed bytes are kept.
template <typename Keep, typename Control>
void walk(std::string_view text, Keep keep, Control control) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (isC0OrDel(c)) control(c);
      else keep(text.substr(i, 1));
      ++i;
      continue;
    }
    const size_t length = sequenceLength(text, i);
    // C2 9B is the control U+009B and is reported as the single code 9B, whereas C2 A0 is a
    // printable character's encoding and is kept.
    if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      control(static_cast<unsigned char>(text[i + 1]));
    } else if (length > 0) {
      keep(text.substr(i, length));
    } else if (c <= 0x9F) {
      control(c);
    } else {
      keep(text.substr(i, 1));
    }
    // Moves on by at least one byte even when nothing well-formed starts here, so the loop ends.
    i += length > 0 ? length : 1;
  }
}

struct MaskedSecrets {
  std::mutex lock;
  std::vector<std::string> secrets;
};

// Built on first use, so it can be called before other static objects are set up. Take the lock
// before touching the list.
MaskedSecrets& maskedSecrets() {
  static MaskedSecrets masked;
  return masked;
}

// Every byte but the unreserved [A-Za-z0-9-._~] as %XX, as a form body carries it.
std::string percentEncoded(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // The unsigned value keeps the table indexes below within 0 to 15: a space, 0x20, gives "%20".
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string masked(std::string_view text) {
  std::string out(text);
  MaskedSecrets& m = maskedSecrets();
  std::lock_guard<std::mutex> guard(m.lock);
  // Runs in list order, longest first, and the search resumes after the three asterisks just
  // written, so a replacement is not matched again by the same secret.
  for (const std::string& secret : m.secrets)
    for (size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 3))
      out.replace(at, secret.size(), "***");
  return out;
}

std::string replaced(std::string_view raw, bool keepLayout) {
  // Masking has to come first: a secret holding a control character would no longer match once
  // that character had become "?".
  const std::string text = masked(raw);
  std::string out;
  out.reserve(text.size());
  walk(
      text, [&](std::string_view kept) { out += kept; },
      [&](unsigned char c) { out += keepLayout && (c == '\t' || c == '\n') ? static_cast<char>(c) : '?'; });
  return out;
}

}  // namespace

void maskInShownText(const std::string& secret) {
  if (secret.size() < 4) return;
  MaskedSecrets& m = maskedSecrets();
  std::lock_guard<std::mutex> guard(m.lock);
  // A secret made of unreserved characters alone has two equal forms; the check below stores it
  // once, as it does when the same secret is registered again.
  for (const std::string& form : {secret, percentEncoded(secret)}) {
    bool known = false;
    for (const std::string& k : m.secrets) known = known || k == form;
    if (!known) m.secrets.push_back(form);
  }
  // Longer secrets first, so that one holding another is masked whole.
  std::stable_sort(m.secrets.begin(), m.secrets.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::string withSecretsMasked(std::string_view text) { return masked(text); }

void forgetMaskedSecrets() {
  MaskedSecrets& m = maskedSecrets();
  std::lock_guard<std::mutex> guard(m.lock);
  m.secrets.clear();
}

std::string shownText(std::string_view text) { return replaced(text, true); }

std::string shownLine(std::string_view text) { return replaced(text, false); }

bool hasControlCharacter(std::string_view text) {
  bool found = false;
  walk(text, [](std::string_view) {}, [&found](unsigned char) { found = true; });
  return found;
}

std::string escapedControls(std::string_view text) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  // A C1 character encoded in two bytes is written by its code alone: C2 9B becomes \x9b.
  // Backslashes already in the text are kept as they are, so the result cannot be turned back
  // unambiguously.
  walk(
      text, [&](std::string_view kept) { out += kept; },
      [&](unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
      });
  return out;
}

}  // namespace vorla::util
