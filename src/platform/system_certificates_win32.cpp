// The trusted root authorities of Windows' certificate store (the user's view
// of it, which takes in the machine's and those of group policy), written out
// as PEM. Roots that Windows fetches only when a chain needs them are not in
// the store until then; the CA-bundle setting covers such a server.
#include <windows.h>
#include <wincrypt.h>

#include "platform/system_certificates.h"

namespace vorla::platform {
namespace {

std::string pemOf(const CERT_CONTEXT& certificate) {
  DWORD size = 0;
  const DWORD flags = CRYPT_STRING_BASE64HEADER | CRYPT_STRING_NOCR;
  if (!CryptBinaryToStringA(certificate.pbCertEncoded, certificate.cbCertEncoded, flags, nullptr, &size)) return {};
  std::string pem(size, '\0');
  if (!CryptBinaryToStringA(certificate.pbCertEncoded, certificate.cbCertEncoded, flags, pem.data(), &size)) return {};
  pem.resize(size);  // without the closing null
  return pem;
}

}  // namespace

bool certificatesInSystemStore() { return true; }

std::string systemRootCertificatesPem() {
  const HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  if (!store) return {};
  std::string pem;
  const CERT_CONTEXT* certificate = nullptr;
  while ((certificate = CertEnumCertificatesInStore(store, certificate)) != nullptr) pem += pemOf(*certificate);
  CertCloseStore(store, 0);
  return pem;
}

}  // namespace vorla::platform
