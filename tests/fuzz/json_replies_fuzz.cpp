// The JSON reply decoders (job queue, chat API) and the JSON reader under them.
#include <cstdint>
#include <string>

#include "jobs/replies.h"
#include "util/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  std::string error;
  (void)vorla::util::parseJson(body, error);
  (void)vorla::jobs::parseSetJobRes(body);
  (void)vorla::jobs::parseTelegramReply(body);
  return 0;
}
