#include "net/tls_policy.h"

#include <string>

#include "platform/system_certificates.h"
#include "util/settings.h"

namespace vorla::net {

void applyTlsPolicy(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string bundle = settings::caBundle();
  if (!bundle.empty()) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, bundle.c_str());
    return;
  }
  if (!platform::certificatesInSystemStore()) return;
  // Schannel verifies against the store unless a file is named; a build over
  // OpenSSL reads the store when told to.
  curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
}

}  // namespace vorla::net
