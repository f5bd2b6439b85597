/*
 * Supplies the certificate and key for the TLS listeners, either generated in memory or read from
 * PEM files. Both ways return the OpenSSL objects together with their PEM text. The caller owns
 * the two pointers and frees them with X509_free and EVP_PKEY_free; copies of a TlsIdentity share
 * them.
 */
#include "tls_cert.h"

#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace sim {
namespace {

void addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Subject and issuer are the same certificate because it signs itself. The "hash" key identifier
  // is computed from the subject's public key, so that must be set beforehand.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("certificate extension");
  // X509_add_ext stores a copy, so the extension is still ours to free; -1 appends it.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

std::string pemOf(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  // The data pointer belongs to the BIO, so the text is copied out before BIO_free.
  long len = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(len));
  BIO_free(bio);
  return pem;
}

std::string pemOfKey(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  // With no cipher given, the key is written unencrypted and needs no passphrase to load.
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long len = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(len));
  BIO_free(bio);
  return pem;
}

}  // namespace

TlsIdentity makeSelfSigned() {
  TlsIdentity id;
  id.key = EVP_EC_gen("P-256");
  id.cert = X509_new();
  if (!id.key || !id.cert) throw std::runtime_error("key generation");
  // Versions count from zero: 2 means X.509 v3, the one that allows extensions.
  X509_set_version(id.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(id.cert), 1);
  // Starting an hour back tolerates a client clock that runs slightly behind.
  X509_gmtime_adj(X509_getm_notBefore(id.cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(id.cert), 7L * 24 * 3600);
  X509_set_pubkey(id.cert, id.key);
  X509_NAME* name = X509_get_subject_name(id.cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("platform-sim"), -1, -1, 0);
  X509_set_issuer_name(id.cert, name);
  addExtension(id.cert, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(id.cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
  addExtension(id.cert, NID_ext_key_usage, "serverAuth");
  // Clients compare the host they connect to with these names, so another address would fail
  // verification.
  addExtension(id.cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  addExtension(id.cert, NID_subject_key_identifier, "hash");
  // The signature covers all fields, so nothing may be changed after this.
  if (!X509_sign(id.cert, id.key, EVP_sha256())) throw std::runtime_error("certificate signing");
  id.certPem = pemOf(id.cert);
  id.keyPem = pemOfKey(id.key);
  return id;
}

TlsIdentity loadIdentity(const std::string& certFile, const std::string& keyFile) {
  TlsIdentity id;
  FILE* c = fopen(certFile.c_str(), "r");
  FILE* k = fopen(keyFile.c_str(), "r");
  if (c) id.cert = PEM_read_X509(c, nullptr, nullptr, nullptr);
  if (k) id.key = PEM_read_PrivateKey(k, nullptr, nullptr, nullptr);
  if (c) fclose(c);
  if (k) fclose(k);
  // A file that cannot be opened and one that cannot be parsed both leave a null pointer and end
  // here.
  if (!id.cert || !id.key) throw std::runtime_error("cannot read " + certFile + " / " + keyFile);
  id.certPem = pemOf(id.cert);
  id.keyPem = pemOfKey(id.key);
  return id;
}

}  // namespace sim
