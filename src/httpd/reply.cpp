#include "httpd/reply.h"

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

std::string replyHead(int status, const Fields& fields, unsigned long long contentLength, bool close) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason(status)) + "\r\n";
  for (const auto& [name, value] : fields) head += name + ": " + value + "\r\n";
  head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
  if (close) head += "Connection: close\r\n";
  return head + "\r\n";
}

std::string textReply(int status, std::string_view message, bool close, bool withBody) {
  const std::string body = std::string(message) + "\n";
  const Fields fields = {{"Content-Type", "text/plain; charset=utf-8"},
                         {"X-Content-Type-Options", "nosniff"}};
  return replyHead(status, fields, body.size(), close) + (withBody ? body : "");
}

}  // namespace vorla::httpd
