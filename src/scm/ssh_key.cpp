#include "scm/ssh_key.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cctype>

#include <filesystem>

#include "platform/home_dir.h"
#include "platform/private_file.h"
#include "util/base64.h"

namespace vorla::scm {
namespace {

using KindResult = util::Result<KeyKind>;

// Far above any private key's size (an RSA key of 16384 bits is about 13 KB).
constexpr size_t kMaxKeyFileBytes = 256 * 1024;

const std::string kOpenSshBegin = "-----BEGIN OPENSSH PRIVATE KEY-----";
const std::string kOpenSshEnd = "-----END OPENSSH PRIVATE KEY-----";

// Reads one length-prefixed string of the key's binary form.
bool readString(const std::string& blob, size_t& at, std::string& value) {
  if (at + 4 > blob.size()) return false;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n = (n << 8) | static_cast<unsigned char>(blob[at + static_cast<size_t>(i)]);
  at += 4;
  if (n > blob.size() - at) return false;
  value = blob.substr(at, n);
  at += n;
  return true;
}

KeyKind kindOfName(const std::string& type) {
  if (type == "ssh-ed25519") return KeyKind::Ed25519;
  if (type.rfind("ecdsa-sha2-", 0) == 0) return KeyKind::Ecdsa;
  if (type == "ssh-rsa") return KeyKind::Rsa;
  return KeyKind::Other;
}

// The OpenSSH form: magic, cipher, kdf, kdf options, key count, public key blob.
KindResult inspectOpenSsh(const std::string& text, const std::string& path) {
  const auto bad = KindResult::failure("the key file " + path + " is not a valid private key");
  size_t begin = text.find(kOpenSshBegin) + kOpenSshBegin.size(), end = text.find(kOpenSshEnd);
  if (end == std::string::npos) return bad;
  std::string body;
  for (char c : text.substr(begin, end - begin)) if (!std::isspace(static_cast<unsigned char>(c))) body += c;
  auto blob = util::base64Decode(body);
  const std::string magic("openssh-key-v1\0", 15);
  if (!blob || blob->compare(0, magic.size(), magic) != 0) return bad;
  size_t at = magic.size();
  std::string cipher, kdf, kdfOptions, publicKey, type;
  if (!readString(*blob, at, cipher) || !readString(*blob, at, kdf) || !readString(*blob, at, kdfOptions)) return bad;
  at += 4;  // the number of keys
  size_t inner = 0;
  if (!readString(*blob, at, publicKey) || !readString(publicKey, inner, type)) return bad;
  if (cipher != "none") return KindResult::failure("the key file " + path + " is protected by a passphrase");
  return KindResult::success(kindOfName(type));
}

// PEM forms (PKCS#1, SEC1, PKCS#8): OpenSSL reads them; a passphrase is never asked.
KindResult inspectPem(const std::string& text, const std::string& path) {
  if (text.find("ENCRYPTED") != std::string::npos)
    return KindResult::failure("the key file " + path + " is protected by a passphrase");
  BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  auto noPassphrase = [](char*, int, int, void*) { return 0; };
  EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, noPassphrase, nullptr) : nullptr;
  if (bio) BIO_free(bio);
  if (!key) return KindResult::failure("the key file " + path + " is not a valid private key");
  int id = EVP_PKEY_base_id(key);
  EVP_PKEY_free(key);
  if (id == EVP_PKEY_RSA) return KindResult::success(KeyKind::Rsa);
  if (id == EVP_PKEY_EC) return KindResult::success(KeyKind::Ecdsa);
  if (id == EVP_PKEY_ED25519) return KindResult::success(KeyKind::Ed25519);
  return KindResult::success(KeyKind::Other);
}

}  // namespace

std::string keyFilePath(const std::string& keyFile) {
  return (std::filesystem::path(platform::UserHomeDir()) / ".ssh" / keyFile).string();
}

util::Result<KeyKind> inspectPrivateKey(const std::string& path) {
  using Status = platform::FileContent::Status;
  const platform::FileContent file = platform::readRegularFile(path, kMaxKeyFileBytes);
  switch (file.status) {
    case Status::Read: break;
    case Status::Missing: return KindResult::failure("cannot read the key file " + path + ": No such file or directory");
    case Status::NotRegular: return KindResult::failure("the key file " + path + " is not a regular file");
    case Status::TooLarge: return KindResult::failure("the key file " + path + " is not a valid private key");
    case Status::Failed: return KindResult::failure("cannot read the key file " + path + ": " + file.error);
  }
  const std::string& text = file.content;
  if (text.find(kOpenSshBegin) != std::string::npos) return inspectOpenSsh(text, path);
  if (text.find("-----BEGIN ") != std::string::npos && text.find("PRIVATE KEY-----") != std::string::npos)
    return inspectPem(text, path);
  return KindResult::failure("the key file " + path + " is not a valid private key");
}

}  // namespace vorla::scm
