#pragma once
// The console seam: every line the program prints goes to io::out() (standard
// output) or io::err() (the log on standard error), and every key it reads
// comes from io::keys(). main() uses the real streams; tests swap in buffers
// and scripted key bytes with io::Redirect.
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "platform/key_source.h"

namespace vorla::io {

using platform::KeySource;

std::ostream& out();
std::ostream& err();
KeySource& keys();
// Whether standard output is an interactive terminal (the spinner animates only then).
bool outputIsTerminal();
// Width of the output terminal in columns, asked again on every call (the
// window may be resized); 0 when unknown. Redirected output has none unless a
// TerminalColumns override gives one.
size_t terminalColumns();

// Whether a widget has met the end of the input. A question that is asked again
// until it gets a useful answer (the container loop) checks it, because ended
// input would otherwise answer it the same way forever.
bool inputEnded();
void markInputEnded();

// Replaces the streams and the key source for the lifetime of the object.
class Redirect {
 public:
  Redirect(std::ostream& out, std::ostream& err, std::unique_ptr<KeySource> keys,
           bool outputIsTerminal = false);
  ~Redirect();
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  std::ostream* savedOut_;
  std::ostream* savedErr_;
  std::unique_ptr<KeySource> keys_;
  KeySource* savedKeys_;
  int savedTerminal_;
  long savedColumns_;
};

// Sets the terminal width terminalColumns() reports for the lifetime of the object (tests).
class TerminalColumns {
 public:
  explicit TerminalColumns(size_t columns);
  ~TerminalColumns();
  TerminalColumns(const TerminalColumns&) = delete;
  TerminalColumns& operator=(const TerminalColumns&) = delete;

 private:
  long saved_;
};

// Key bytes from a fixed script; -1 once the script is used up.
class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(std::string bytes) : bytes_(std::move(bytes)) {}
  int readByte() override {
    return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1;
  }
  bool isTerminal() const override { return false; }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

}  // namespace vorla::io
