#pragma once
// Requests to the issue tracker and the git host: JSON replies, basic
// authentication with the session's account for that service. Base URLs come
// from the session record and are used as given; callers encode every name
// they append (pathSegment).
#include <string>

#include "net/http_client.h"
#include "session/login_res.h"

namespace vorla::scm {

net::BasicAuth trackerAccount(const LoginRes& loginRes);
net::BasicAuth gitAccount(const LoginRes& loginRes);

// method with "Accept: application/json".
util::Result<net::HttpResponse> askHost(const std::string& method, const std::string& url,
                                       const net::BasicAuth& account);
// POST of a JSON body with "Content-Type: application/json".
util::Result<net::HttpResponse> postJson(const std::string& url, const std::string& body,
                                        const net::BasicAuth& account);

}  // namespace vorla::scm
