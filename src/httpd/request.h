#pragma once
// The head of an HTTP/1.x request, parsed from the bytes up to the empty line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorla::httpd {

struct RequestHead {
  std::string method;
  std::string target;  // as sent: origin form, or absolute form reduced to it
  int minorVersion = 1;  // HTTP/1.0 or HTTP/1.1
  bool keepAlive = true;
  std::optional<uint64_t> contentLength;
  bool chunked = false;
};

// A head the server refuses: the status it answers with before it closes.
struct HeadError {
  int status;
};

// Where the head ends (just past the empty line) in the bytes received so
// far, or npos while it is incomplete.
size_t headEnd(std::string_view received);

// headEnd for a head that arrives in pieces: each call looks only at what
// came since the last one (and the two bytes before), so a head read a byte
// at a time costs time in line with its size.
class HeadEndScan {
 public:
  // `received` holds the bytes of the last call and possibly more after them.
  size_t find(std::string_view received);
  // For the next head, once the bytes up to this one's end are taken away.
  void restart() { *this = HeadEndScan(); }

 private:
  bool started_ = false;  // the empty lines before the request line are behind
  size_t next_ = 0;       // no line feed before this can end the head
};

// Parses a complete head (request line and header fields, without the empty line).
std::optional<RequestHead> parseHead(std::string_view head, HeadError& error);

}  // namespace vorla::httpd
