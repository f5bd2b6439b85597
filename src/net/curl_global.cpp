/*
 * Runs curl_global_init once, even when threads race, and gives later callers the remembered
 * outcome, failure included.
 */
#include "net/curl_global.h"

#include <curl/curl.h>

#include <mutex>

namespace vorla::net {

bool ensureCurlInitialised() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

}  // namespace vorla::net
