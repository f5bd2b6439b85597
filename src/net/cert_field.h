#pragma once
// A field of the certificate information that libcurl gives after a TLS
// handshake: one "Name:value" text per field, in a list.
#include <string>

struct curl_slist;

namespace vorla::net {

// "Subject: CN = x" -> "CN = x" for the first field named `name`, "" when absent.
std::string certField(const curl_slist* fields, const std::string& name);

}  // namespace vorla::net
