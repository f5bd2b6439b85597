// known_hosts as the doctor reads it: whatever the file holds, the verdict is
// one of the three; a file of well-formed entries for other hosts does not
// list the host, and one entry for it, plain or hashed, as "host" or as
// "[host]:port" for its port, lists it wherever it stands among them.
#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "doctor/known_host_entry.h"
#include "util/base64.h"

namespace {

using vorla::doctor::KnownHost;
using vorla::doctor::knownHostEntry;

const std::string kKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIGqmCSJhx9j1zdUIBrt6jwR8SOqg1BbZTVaZ1MhK3VZm";

std::string path() {
  static const std::string file = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_known_hosts." + std::to_string(::getpid());
  }();
  return file;
}

KnownHost verdictOf(const std::string& text, const std::string& host, int port) {
  std::ofstream(path(), std::ios::binary | std::ios::trunc) << text;
  const KnownHost verdict = knownHostEntry(path(), host, port);
  ::unlink(path().c_str());
  return verdict;
}

// Three characters at least: libssh2 1.10 takes a plain name of one or two
// characters for a hashed one and never finds it.
std::string hostName(FuzzedDataProvider& in) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789.-";
  std::string name;
  const size_t n = in.ConsumeIntegralInRange<size_t>(3, 24);
  for (size_t i = 0; i < n; ++i) name += kChars[in.ConsumeIntegralInRange<size_t>(0, sizeof kChars - 2)];
  return name;
}

// The name as an SSH client writes it for the port.
std::string written(const std::string& host, int port) {
  return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

// "|1|salt|HMAC-SHA1(salt, name)", as an SSH client hashes a name.
std::string hashed(const std::string& name, FuzzedDataProvider& in) {
  std::string salt = in.ConsumeBytesAsString(20);
  salt.resize(20, 's');
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macSize = 0;
  HMAC(EVP_sha1(), salt.data(), static_cast<int>(salt.size()), reinterpret_cast<const unsigned char*>(name.data()),
       name.size(), mac, &macSize);
  return "|1|" + vorla::util::base64Encode(salt) + "|" +
         vorla::util::base64Encode(std::string(reinterpret_cast<const char*>(mac), macSize));
}

std::string entry(const std::string& name, FuzzedDataProvider& in) {
  return (in.ConsumeBool() ? hashed(name, in) : name) + " " + kKey + "\n";
}

}  // namespace

// Whole allocation stacks, through libcrypto's frames too, so that the one
// leak of libssh2 that tests/lsan.supp names is told apart from any other.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string host = hostName(in);
  const int port = in.ConsumeBool() ? 22 : in.ConsumeIntegralInRange<int>(1, 65535);

  // Any bytes: one of the three verdicts, nothing else.
  const KnownHost any = verdictOf(in.ConsumeRandomLengthString(2048), host, port);
  if (any != KnownHost::Listed && any != KnownHost::NotListed && any != KnownHost::Unreadable) __builtin_trap();

  // Well-formed entries for other hosts (comments and empty lines between).
  std::vector<std::string> lines;
  const int others = in.ConsumeIntegralInRange<int>(0, 5);
  for (int i = 0; i < others; ++i) {
    std::string other = hostName(in);
    if (other == host) other += "x";
    const int otherPort = in.ConsumeBool() ? 22 : in.ConsumeIntegralInRange<int>(1, 65535);
    lines.push_back(entry(written(other, otherPort), in));
    if (in.ConsumeBool()) lines.push_back(in.ConsumeBool() ? "# " + host + "\n" : "\n");
  }
  std::string text;
  for (const auto& line : lines) text += line;
  if (verdictOf(text, host, port) != KnownHost::NotListed) __builtin_trap();

  // The host's own entry anywhere among them.
  const size_t at = in.ConsumeIntegralInRange<size_t>(0, lines.size());
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry(written(host, port), in));
  text.clear();
  for (const auto& line : lines) text += line;
  if (verdictOf(text, host, port) != KnownHost::Listed) __builtin_trap();
  return 0;
}
