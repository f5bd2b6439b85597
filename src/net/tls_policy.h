#pragma once
// The TLS policy of every HTTPS call the program makes through libcurl.
#include <curl/curl.h>

namespace vorla::net {

// The server's certificate and host name are always checked. The trusted
// authorities are those of the CA-bundle setting when it names a file, on
// every system; otherwise the system's: on Windows its certificate store
// (never a bundle file the library was built to look for), elsewhere the
// files the library reads by default.
void applyTlsPolicy(CURL* handle);

}  // namespace vorla::net
