/*
 * Builds reply heads as text, and complete plain-text replies on top of them. Each head carries a
 * Content-Length.
 */
#include "httpd/reply.h"

#include "util/strings.h"

namespace vorla::httpd {
namespace {

std::string_view reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 413: return "Request Entity Too Large";
    case 431: return "Request Header Fields Too Large";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
  }
}

}  // namespace

// Appends to whatever out already holds. Names and values are written unchanged, so they must not
// contain line breaks.
void appendReplyHead(std::string& out, int status, std::initializer_list<Field> fields,
                     unsigned long long contentLength, bool close) {
  out += "HTTP/1.1 ";
  util::appendDecimal(out, status);
  out += ' ';
  out += reason(status);
  out += "\r\n";
  for (const auto& [name, value] : fields) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
  }
  out += "Content-Length: ";
  util::appendDecimal(out, contentLength);
  out += "\r\n";
  if (close) out += "Connection: close\r\n";
  out += "\r\n";
}

std::string textReply(int status, std::string_view message, bool close, bool withBody) {
  std::string reply;
  reply.reserve(160 + message.size());
  // The length counts the line feed added after the message: "Not Found" gives 10. It stays the
  // same when withBody is false, so the head still describes the body that is left out.
  appendReplyHead(reply, status, {{"Content-Type", "text/plain; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}},
                  message.size() + 1, close);
  if (withBody) reply.append(message).append("\n");
  return reply;
}

}  // namespace vorla::httpd
