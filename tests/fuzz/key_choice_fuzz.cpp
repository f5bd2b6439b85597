// The key-choice file on any text: a choice set for a tenant reads back as
// that file name, and another tenant's choice is kept as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "scm/key_choice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string tenant = in.ConsumeRandomLengthString(64);
  const std::string other = in.ConsumeRandomLengthString(64);
  const std::string keyFile = in.ConsumeRandomLengthString(64);
  const std::string text = in.ConsumeRemainingBytesAsString();

  const std::string otherBefore = vorla::scm::chosenKeyFile(text, other);
  const auto written = vorla::scm::withKeyChoice(text, tenant, keyFile);
  if (!written) return 0;
  if (vorla::scm::chosenKeyFile(*written, tenant) != keyFile) __builtin_trap();
  if (other != tenant && vorla::scm::chosenKeyFile(*written, other) != otherBefore) __builtin_trap();
  return 0;
}
