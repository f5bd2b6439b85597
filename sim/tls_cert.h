#pragma once
// A self-signed certificate for 127.0.0.1 and localhost, made at start-up so
// no key ever lies in the repository.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace sim {

struct TlsIdentity {
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  std::string certPem;
  std::string keyPem;
};

TlsIdentity makeSelfSigned();
TlsIdentity loadIdentity(const std::string& certFile, const std::string& keyFile);

}  // namespace sim
