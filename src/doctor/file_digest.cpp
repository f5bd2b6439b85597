/*
 * Reads a regular file in pieces of up to 256 KiB, feeds them to OpenSSL's SHA-256 and returns the
 * digest as hex text. Type and size are settled before the first read; the deadline is looked at
 * between reads, so a read under way is not cut off.
 */
#include "doctor/file_digest.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "platform/read_only_file.h"

namespace vorla::doctor {

util::Result<std::string> sha256OfFile(const std::string& path, const DigestBounds& bounds) {
  using R = util::Result<std::string>;
  // Opened as a regular file only: a FIFO or a device is never read.
  const auto file = platform::ReadOnlyFile::openRegular(path);
  if (!file) return R::failure("not a regular file that can be read");
  if (file->size() > bounds.maxBytes)
    return R::failure("the file has " + std::to_string(file->size()) + " bytes, more than the " +
                      std::to_string(bounds.maxBytes >> 20) + " MiB a build of the tool has");
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1)
    return R::failure("the SHA-256 digest is not available");
  std::vector<char> buffer(256 * 1024);
  // Up to the size seen when the file was opened: a file that grows meanwhile adds nothing.
  for (uint64_t offset = 0; offset < file->size();) {
    if (std::chrono::steady_clock::now() >= bounds.deadline)
      return R::failure("hashing stopped after " + std::to_string(offset >> 20) + " MiB: it took too long");
    const long long n = file->readAt(buffer.data(), buffer.size(), offset);
    if (n < 0) return R::failure("cannot read the file");
    // The file has become shorter than it was when opened; without this exit the offset would
    // stand still and the loop would spin until the deadline.
    if (n == 0) break;
    EVP_DigestUpdate(digest.get(), buffer.data(), static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_DigestFinal_ex(digest.get(), sum, &size);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  // The high four bits come first: byte 0xA7 gives index 10, then 7, so a7. The 32 bytes of
  // SHA-256 make 64 digits.
  for (unsigned i = 0; i < size; ++i) text += {kHex[sum[i] >> 4], kHex[sum[i] & 15]};
  return R::success(text);
}

}  // namespace vorla::doctor
