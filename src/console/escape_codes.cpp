#include "console/escape_codes.h"

#include <cstdlib>
#include <string_view>

#include "console/io.h"

namespace vorla::console {
namespace {

constexpr char kEsc = '\x1b';

bool isSet(const char* value) { return value && *value; }

}  // namespace

EscapeCodes escapeCodesFor(const char* noColor, const char* cliColorForce, bool terminal) {
  if (isSet(cliColorForce) && std::string_view(cliColorForce) != "0") return EscapeCodes::All;
  if (!terminal) return EscapeCodes::None;
  return isSet(noColor) ? EscapeCodes::NoColours : EscapeCodes::All;
}

EscapeCodes processEscapeCodes() {
  return escapeCodesFor(std::getenv("NO_COLOR"), std::getenv("CLICOLOR_FORCE"),
                        io::outputIsTerminal());
}

// pending_ holds ESC, then "[" and the parameter bytes of a control sequence,
// until its final byte (@ to ~) shows what kind of sequence it is.
void EscapeFilterBuf::feed(char c, std::string& passed) {
  if (pending_.empty()) {
    if (c == kEsc) pending_ += c;
    else passed += c;
    return;
  }
  pending_ += c;
  const bool controlSequence = pending_[1] == '[';
  if (controlSequence && pending_.size() > 2 && !(c >= '@' && c <= '~')) return;  // parameters
  if (controlSequence && pending_.size() == 2) return;                          // just "ESC ["
  const bool colour = controlSequence && c == 'm';
  const bool keep = mode_ == EscapeCodes::All || (mode_ == EscapeCodes::NoColours && !colour);
  if (keep) passed += pending_;
  pending_.clear();
}

int EscapeFilterBuf::overflow(int c) {
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize EscapeFilterBuf::xsputn(const char* text, std::streamsize count) {
  std::string passed;
  passed.reserve(static_cast<size_t>(count));
  for (std::streamsize i = 0; i < count; ++i) feed(text[i], passed);
  const auto size = static_cast<std::streamsize>(passed.size());
  if (size > 0 && target_->sputn(passed.data(), size) != size) return 0;
  return count;
}

int EscapeFilterBuf::sync() { return target_->pubsync(); }

EscapeFilterGuard::EscapeFilterGuard(std::ostream& stream, EscapeCodes mode) : stream_(stream) {
  if (mode == EscapeCodes::All) return;
  saved_ = stream.rdbuf();
  filter_ = std::make_unique<EscapeFilterBuf>(saved_, mode);
  stream.rdbuf(filter_.get());
}

EscapeFilterGuard::~EscapeFilterGuard() {
  if (!filter_) return;
  stream_.flush();
  stream_.rdbuf(saved_);
}

}  // namespace vorla::console
