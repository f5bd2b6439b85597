// The legacy secret file: any text gives credentials or an error, and
// credentials written in the file's form read back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "session/secret_file.h"
#include "util/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)vorla::parseLegacySecret("secret", text);

  FuzzedDataProvider in(data, size);
  const std::string login = in.ConsumeRandomLengthString(1024);
  const std::string password = in.ConsumeRemainingBytesAsString();
  using vorla::util::base64Encode;
  auto back = vorla::parseLegacySecret("secret", base64Encode(login) + "." + base64Encode(password));
  if (!back.ok() || back.value().login != login || back.value().password != password) __builtin_trap();
  return 0;
}
