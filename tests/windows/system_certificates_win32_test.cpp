// The root authorities of Windows' certificate store, as PEM for the gRPC
// library: under wine the store holds the host's authorities.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <vector>

#include "platform/system_certificates.h"

namespace vorla {
namespace {

// The DER bytes of each PEM block.
std::vector<std::vector<BYTE>> blocksOf(const std::string& pem) {
  const std::string begin = "-----BEGIN CERTIFICATE-----", end = "-----END CERTIFICATE-----";
  std::vector<std::vector<BYTE>> blocks;
  // Stepping one character past the last begin marker finds the next block. A begin marker without
  // an end marker stops the loop, so a cut-off tail yields no block.
  for (size_t at = pem.find(begin); at != std::string::npos; at = pem.find(begin, at + 1)) {
    const size_t stop = pem.find(end, at);
    if (stop == std::string::npos) break;
    const std::string block = pem.substr(at, stop + end.size() - at);
    DWORD size = 0;
    // With no output buffer this call only reports the decoded size; the second call fills a
    // buffer of that size.
    CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                         &size, nullptr, nullptr);
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                              der.data(), &size, nullptr, nullptr))
      der.clear();
    // A block that fails to decode is kept as an empty entry, so it still counts and later fails
    // the certificate check instead of vanishing.
    blocks.push_back(der);
  }
  return blocks;
}

TEST(SystemCertificatesWindows, EveryRootOfTheStoreComesOutAsAPemBlock) {
  EXPECT_TRUE(platform::certificatesInSystemStore());
  const std::string pem = platform::systemRootCertificatesPem();
  const auto blocks = blocksOf(pem);
  ASSERT_FALSE(blocks.empty()) << "the store holds no root authority";

  const HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  ASSERT_TRUE(store);
  size_t inStore = 0;
  // Each call frees the context passed in, and the last one returns null, so nothing is left to
  // free.
  for (const CERT_CONTEXT* c = nullptr; (c = CertEnumCertificatesInStore(store, c)) != nullptr;) ++inStore;
  EXPECT_EQ(blocks.size(), inStore);
  for (const auto& der : blocks) {
    const CERT_CONTEXT* decoded =
        CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
    ASSERT_TRUE(decoded) << "a block that is no certificate";
    // The search matches the whole certificate and starts from the beginning of the store each
    // time. What it returns is a separate context with its own release.
    const CERT_CONTEXT* found =
        CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, decoded, nullptr);
    EXPECT_TRUE(found) << "a certificate that is not the store's";
    if (found) CertFreeCertificateContext(found);
    CertFreeCertificateContext(decoded);
  }
  CertCloseStore(store, 0);
}

}  // namespace
}  // namespace vorla
