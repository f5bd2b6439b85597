/*
 * Builds a certificate in memory with OpenSSL and signs it with its own fresh key. The order of
 * steps matters: the public key goes in before the extensions, since the subject key identifier is
 * hashed from it, and the signature comes last because it covers all the other fields. The object
 * owns key and certificate until it is destroyed.
 */
#include "support/test_tls.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace vorla::test {
namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

void addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is both issuer and subject here, as it signs itself.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  const int added = X509_add_ext(cert, ext, -1);
  // X509_add_ext stores a copy, so ext is freed in either case, and before check can throw.
  X509_EXTENSION_free(ext);
  check(added == 1, "extension");
}

}  // namespace

SelfSignedCertificate::SelfSignedCertificate() {
  key_ = EVP_EC_gen("P-256");
  check(key_ != nullptr, "key");
  cert_ = X509_new();
  check(cert_ != nullptr, "certificate");
  check(X509_set_version(cert_, X509_VERSION_3) == 1, "version");
  ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
  // Starts a minute in the past, so a slightly slow clock does not find it not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert_), 24 * 60 * 60);
  X509_NAME* name = X509_get_subject_name(cert_);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  check(X509_set_issuer_name(cert_, name) == 1, "issuer");
  check(X509_set_pubkey(cert_, key_) == 1, "public key");
  addExtension(cert_, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert_, NID_key_usage, "critical,digitalSignature,keyCertSign");
  addExtension(cert_, NID_ext_key_usage, "serverAuth");
  addExtension(cert_, NID_subject_key_identifier, "hash");
  // Clients match the host they dialled against these entries, so URLs by name and by address both
  // verify.
  addExtension(cert_, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  check(X509_sign(cert_, key_, EVP_sha256()) > 0, "signature");
}

SelfSignedCertificate::~SelfSignedCertificate() {
  X509_free(cert_);
  EVP_PKEY_free(key_);
}

std::string SelfSignedCertificate::pem() const {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  check(bio && PEM_write_bio_X509(bio.get(), cert_) == 1, "PEM");
  char* data = nullptr;
  // data points into the BIO's own buffer, so the text is copied out before bio is freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

}  // namespace vorla::test
