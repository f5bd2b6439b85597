#include "doctor/file_digest.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

namespace vorla::doctor {

util::Result<std::string> sha256OfFile(const std::string& path) {
  using R = util::Result<std::string>;
  std::ifstream in(path, std::ios::binary);
  if (!in) return R::failure("cannot open " + path);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1)
    return R::failure("the SHA-256 digest is not available");
  std::vector<char> buffer(64 * 1024);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
    EVP_DigestUpdate(digest.get(), buffer.data(), static_cast<size_t>(in.gcount()));
  if (in.bad()) return R::failure("cannot read " + path);
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_DigestFinal_ex(digest.get(), sum, &size);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < size; ++i) text += {kHex[sum[i] >> 4], kHex[sum[i] & 15]};
  return R::success(text);
}

}  // namespace vorla::doctor
