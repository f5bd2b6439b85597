#pragma once
// What the download server sends back: the status line and header fields of
// a reply, and the plain-text error replies.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace vorla::httpd {

using Field = std::pair<std::string_view, std::string_view>;

// Appends the status line, the fields, Content-Length and, when asked,
// "Connection: close", then the empty line.
void appendReplyHead(std::string& out, int status, std::initializer_list<Field> fields,
                     unsigned long long contentLength, bool close);

// A plain-text reply: the message and a line feed, with nosniff.
std::string textReply(int status, std::string_view message, bool close, bool withBody = true);

}  // namespace vorla::httpd
