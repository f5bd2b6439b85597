#pragma once
// What the download server sends back: the status line and header fields of
// a reply, and the plain-text error replies.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorla::httpd {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The status line, the fields, Content-Length and, when asked, "Connection: close".
std::string replyHead(int status, const Fields& fields, unsigned long long contentLength, bool close);

// A plain-text reply: the message and a line feed, with nosniff.
std::string textReply(int status, std::string_view message, bool close, bool withBody = true);

}  // namespace vorla::httpd
