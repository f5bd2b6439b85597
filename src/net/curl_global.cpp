#include "net/curl_global.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>

namespace vorla::net {

void ensureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("the HTTP transport could not be initialised");
  });
}

}  // namespace vorla::net
