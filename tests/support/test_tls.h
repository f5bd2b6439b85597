#pragma once
// A self-signed server certificate for 127.0.0.1 and localhost, made in memory
// for loopback HTTPS test servers; clients trust it through its PEM text.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace vorla::test {

class SelfSignedCertificate {
 public:
  SelfSignedCertificate();  // a P-256 key and a certificate valid for one day
  ~SelfSignedCertificate();
  SelfSignedCertificate(const SelfSignedCertificate&) = delete;
  SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

  X509* certificate() const { return cert_; }
  EVP_PKEY* key() const { return key_; }
  std::string pem() const;  // the certificate only, never the key

 private:
  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
};

}  // namespace vorla::test
