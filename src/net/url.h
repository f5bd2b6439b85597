#pragma once
// URLs and form bodies: every value is percent-encoded by the transport
// library, never joined by hand.
#include <string>

#include "net/http_client.h"

namespace vorla::net {

// base with the fields appended as query parameters, in the given order
// (blanks become "+"). Keys are the program's own names and hold no "=".
// Fails when base is not a valid URL or a key or value holds a NUL.
util::Result<std::string> urlWithQuery(const std::string& base, const Fields& query);

// An application/x-www-form-urlencoded body: "k=v&k2=v2", keys and values encoded.
std::string formBody(const Fields& fields);

// One value percent-encoded for use inside a URL path segment or a query.
std::string percentEncode(const std::string& value);

}  // namespace vorla::net
