#pragma once
// Whether a server can be reached, without asking it anything: the connection
// and, for https, the TLS handshake with the certificate and host name checked
// as every call checks them. Nothing is sent; the connection is closed at once.
#include <chrono>
#include <string>

#include "util/result.h"

namespace vorla::net {

struct Reached {
  bool tls = false;
  std::string certSubject;  // the server certificate's subject ("CN = api.example")
  std::string certExpiry;   // its end of validity ("Dec 16 08:35:00 2027 GMT")
};

// Connects to the URL's host and port ("https://h", "http://h:8080"; no scheme
// means http) within `timeout`. The error text names no path or query.
util::Result<Reached> probeUrl(const std::string& url, std::chrono::milliseconds timeout);

// A bare TCP connection to host and port within `timeout`.
util::Result<Reached> probeTcp(const std::string& host, int port, std::chrono::milliseconds timeout);

}  // namespace vorla::net
