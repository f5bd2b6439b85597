/*
 * Builds requests for the tracker and the git host and hands each to net::send, whose Result is
 * returned untouched. An HTTP error status is not turned into a failure here, so callers that care
 * about one, such as 404, test it after ok().
 */
#include "scm/host_request.h"

namespace vorla::scm {

net::BasicAuth trackerAccount(const LoginRes& loginRes) { return {loginRes.AtlassianUser, loginRes.AtlassianToken}; }

net::BasicAuth gitAccount(const LoginRes& loginRes) { return {loginRes.UserGit, loginRes.TokenGit}; }

util::Result<net::HttpResponse> askHost(const std::string& method, const std::string& url,
                                       const net::BasicAuth& account) {
  net::HttpRequest request;
  request.method = method;
  request.url = url;
  request.headers = {{"Accept", "application/json"}};
  request.basicAuth = account;
  return net::send(request);
}

util::Result<net::HttpResponse> postJson(const std::string& url, const std::string& body,
                                        const net::BasicAuth& account) {
  net::HttpRequest request;
  request.method = "POST";
  request.url = url;
  // Only Content-Type is set; unlike askHost, this request names no Accept type.
  request.headers = {{"Content-Type", "application/json"}};
  request.body = body;
  request.basicAuth = account;
  return net::send(request);
}

}  // namespace vorla::scm
