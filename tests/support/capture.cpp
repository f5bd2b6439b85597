/*
 * Runs a function with its console redirected to buffers and scripted keys, and turns a
 * ProcessExit into a status.
 */
#include "support/capture.h"

#include <memory>

#include "console/io.h"
#include "console/process_exit.h"

namespace vorla::test {

Captured capture(const std::function<void()>& body, const std::string& keys) {
  std::ostringstream out, err;
  Captured result;
  {
    io::Redirect redirect(out, err, std::make_unique<io::ScriptedKeys>(keys));
    try {
      body();
    } catch (const ProcessExit& e) {
      result.exitStatus = e.status;
    }
  }
  // Read after the inner scope has ended the redirection.
  result.out = out.str();
  result.err = err.str();
  return result;
}

}  // namespace vorla::test
