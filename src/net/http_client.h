#pragma once
// The one HTTP client of the program: REST API, issue tracker, git host,
// identity provider and chat calls all go through send(). Each call uses a
// fresh connection with the transport's defaults: no time-out of its own, no
// retries, no redirects followed, the server certificate always verified
// (against the system's trust store, or the PEM file of settings::caBundle()).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/result.h"

namespace vorla::net {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct BasicAuth {
  std::string user;
  std::string password;
};

struct HttpRequest {
  std::string method = "GET";  // "GET", "POST", ...
  std::string url;
  Fields headers;              // names go out in canonical form
  std::string body;            // sent as is; POST with an empty body sends Content-Length: 0
  std::optional<BasicAuth> basicAuth;
};

struct HttpResponse {
  long status = 0;
  std::string statusLine;  // "422 Unprocessable Entity": the code and the reason
  std::string body;
};

// Performs the request. A reply of any status is a success; a failure is a
// request that got no reply (no connection, TLS failure, bad URL). The error
// text never holds the URL, a header value or a password.
util::Result<HttpResponse> send(const HttpRequest& request);

// "content-type" -> "Content-Type": first letter and every letter after a
// hyphen upper case, the rest lower case.
std::string canonicalHeaderName(const std::string& name);

// Given each received header line in turn, keeps the status line of the
// last reply (a "100 Continue" comes before the real one).
void keepStatusLine(std::string& statusLine, std::string_view headerLine);

// "HTTP/1.1 404 Not Found\r\n" -> "404 Not Found". A reply without a reason
// (as every HTTP/2 reply) gets the standard reason of its code.
std::string statusLineOf(const std::string& headerLine, long status);

// The standard reason phrase of a status code; empty for an unknown code.
std::string standardReason(long status);

}  // namespace vorla::net
