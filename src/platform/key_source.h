#pragma once
// A source of key bytes: the terminal in raw mode, a pipe, or a test script.
namespace vorla::platform {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Next byte of input, or -1 when the input has ended or failed.
  virtual int readByte() = 0;
  // Whether the bytes come from an interactive terminal (raw mode applies).
  virtual bool isTerminal() const = 0;
};

}  // namespace vorla::platform
