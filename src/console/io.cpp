/*
 * Routes output, key input and terminal facts through process-wide variables. Redirect and
 * TerminalColumns save the current values, replace them, and put them back on destruction, so
 * nested objects must end in reverse order.
 */
#include "console/io.h"

#include <iostream>

#include "platform/terminal.h"

namespace vorla::io {
namespace {

std::ostream* g_out = &std::cout;
std::ostream* g_err = &std::cerr;
KeySource* g_keys = nullptr;
int g_outputTerminal = -1;  // -1: ask the platform
bool g_inputEnded = false;
long g_columns = -1;  // -1: ask the platform

}  // namespace

std::ostream& out() { return *g_out; }
bool inputEnded() { return g_inputEnded; }
void markInputEnded() { g_inputEnded = true; }
std::ostream& err() { return *g_err; }

KeySource& keys() {
  if (!g_keys) g_keys = &platform::standardInput();
  return *g_keys;
}

bool outputIsTerminal() {
  // The platform is asked once and the answer kept; terminalColumns() keeps none.
  if (g_outputTerminal < 0) g_outputTerminal = platform::stdoutIsTerminal() ? 1 : 0;
  return g_outputTerminal == 1;
}

size_t terminalColumns() {
  return g_columns < 0 ? platform::stdoutColumns() : static_cast<size_t>(g_columns);
}

TerminalColumns::TerminalColumns(size_t columns) : saved_(g_columns) {
  g_columns = static_cast<long>(columns);
}

TerminalColumns::~TerminalColumns() { g_columns = saved_; }

Redirect::Redirect(std::ostream& o, std::ostream& e, std::unique_ptr<KeySource> k,
                   bool outputTerminal)
    : savedOut_(g_out),
      savedErr_(g_err),
      keys_(std::move(k)),
      savedKeys_(g_keys),
      savedTerminal_(g_outputTerminal),
      savedColumns_(g_columns) {
  // The initialisers have already saved the old values, so the globals may be overwritten from
  // here on.
  g_out = &o;
  g_err = &e;
  g_keys = keys_.get();
  g_outputTerminal = outputTerminal ? 1 : 0;
  // Zero is a set value meaning unknown width, so the platform is not asked.
  g_columns = 0;
  g_inputEnded = false;
}

Redirect::~Redirect() {
  g_out = savedOut_;
  g_err = savedErr_;
  // keys_ is destroyed after this body, when g_keys no longer points to it.
  g_keys = savedKeys_;
  g_outputTerminal = savedTerminal_;
  g_columns = savedColumns_;
  g_inputEnded = false;
}

}  // namespace vorla::io
