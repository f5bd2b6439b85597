/*
 * Checks the HTTP client from its text helpers up to whole transfers. The plain tests cover header
 * names, query and form encoding and status lines without a network. The fixture starts a local
 * HTTPS server whose self-signed certificate the client trusts through VORLA_CA_BUNDLE, then
 * compares what the client returned with the requests the server recorded. An empty record is the
 * proof that a call was refused before a request went out. The last test calls an address where
 * nothing listens and inspects the error text.
 */
#include <gtest/gtest.h>

#include "net/http_client.h"
#include "net/stream_download.h"
#include "net/url.h"
#include "support/env_override.h"
#include "support/https_test_server.h"

using namespace vorla;
using vorla::test::HttpsTestServer;
using vorla::test::SelfSignedCertificate;

TEST(HeaderNames, GoOutInCanonicalForm) {
  // The first letter and each letter after a hyphen become upper case and the rest lower case,
  // whatever was given: AUTHORIZATION becomes Authorization and x-a-b becomes X-A-B.
  const std::pair<const char*, const char*> cases[] = {
      {"content-type", "Content-Type"}, {"user", "User"},   {"AUTHORIZATION", "Authorization"},
      {"canary-mode", "Canary-Mode"},   {"x-a-b", "X-A-B"}, {"Accept", "Accept"}};
  for (const auto& [given, canonical] : cases) EXPECT_EQ(net::canonicalHeaderName(given), canonical);
}

TEST(QueryAndForm, ValuesAreEncodedByTheLibraryInOrder) {
  const auto url = net::urlWithQuery("https://h.example/p", {{"b", "x y&z=1/?#%"}, {"a", ""}});
  ASSERT_TRUE(url.ok());
  // The two encoders differ and both forms are fixed here. In the query a blank becomes a plus
  // sign and hex digits are lower case; in the form body below a blank becomes %20 and hex digits
  // are upper case. An empty value keeps its equals sign.
  EXPECT_EQ(url.value(), "https://h.example/p?b=x+y%26z%3d1%2f%3f%23%25&a=");
  EXPECT_FALSE(net::urlWithQuery("not a url", {}).ok());
  EXPECT_EQ(net::formBody({{"grant type", "a&b=c d"}, {"k", "~._-"}}),
            "grant%20type=a%26b%3Dc%20d&k=~._-");
}

TEST(QueryAndForm, AValueWithANulIsRefusedRatherThanCutShort) {
  // The explicit lengths keep the NUL inside the strings. Code that treated them as C strings
  // would send "a" and an empty value without any error.
  for (const std::string& value : {std::string("a\0b", 3), std::string("\0", 1)}) {
    const auto url = net::urlWithQuery("https://h.example/p", {{"q", value}});
    ASSERT_FALSE(url.ok()) << url.value();
    // The error names the parameter but does not repeat its value.
    EXPECT_EQ(url.error(), "invalid query parameter q");
  }
}

TEST(StatusLine, KeepsTheServersReasonOrFallsBackToTheStandardOne) {
  // The server's own reason wins even when it is unusual, as in 404 Gone Fishing. With no reason
  // or no header line the standard text for the status is used, and a status without one, such as
  // 599, gives the bare number.
  const struct {
    const char* header;
    long status;
    const char* line;
  } cases[] = {
      {"HTTP/1.1 422 Unprocessable Entity\r\n", 422, "422 Unprocessable Entity"},
      {"HTTP/1.1 404 Gone Fishing\r\n", 404, "404 Gone Fishing"},
      {"HTTP/2 201 \r\n", 201, "201 Created"},
      {"HTTP/1.1 204\r\n", 204, "204 No Content"},
      {"HTTP/1.1 599\r\n", 599, "599"},
      {"", 500, "500 Internal Server Error"},
  };
  for (const auto& c : cases) EXPECT_EQ(net::statusLineOf(c.header, c.status), c.line) << c.header;
}

class HttpClientTest : public ::testing::Test {
 protected:
  // The certificate and the routes have to be in place before the server starts. Moving the home
  // to a temporary folder keeps the user's own files out of the tests.
  void SetUp() override {
    env_.homeIn(dir_.path());
    env_.set("VORLA_CA_BUNDLE", dir_.write("ca.pem", cert_.pem()).string());
    server_.post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // A status outside the 2xx range shows that send reports it as a reply and still delivers
      // the body.
      res.status = 418;
      res.set_content("got:" + req.body, "text/plain");
    });
    server_.get("/page", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("page", "text/plain");
    });
    server_.start();
  }

  vorla::test::TempDir dir_;
  vorla::test::EnvOverride env_;
  SelfSignedCertificate cert_;
  // Must stay below cert_, since members are built in order of declaration and the server is built
  // from the certificate.
  HttpsTestServer server_{cert_};
};

TEST_F(HttpClientTest, PostSendsBodyCanonicalHeadersAndBasicAuth) {
  net::HttpRequest request;
  request.method = "POST";
  request.url = server_.baseUrl() + "/echo";
  request.headers = {{"content-type", "application/json"}, {"user", "me@x.it"}};
  request.body = R"({"a":1})";
  // The password contains a colon. In basic authentication only the first colon separates user and
  // password, so it must go through unchanged.
  request.basicAuth = net::BasicAuth{"me", "pa:ss"};
  const auto reply = net::send(request);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value().status, 418);  // any status is a reply
  EXPECT_EQ(reply.value().statusLine, "418 I'm a teapot");
  EXPECT_EQ(reply.value().body, R"(got:{"a":1})");

  const auto got = server_.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  // The request gave this name in lower case, so finding it as Content-Type shows what went over
  // the wire. The null checks stop the test before a missing header is dereferenced.
  ASSERT_NE(got[0].header("Content-Type"), nullptr);
  EXPECT_EQ(*got[0].header("Content-Type"), "application/json");
  ASSERT_NE(got[0].header("User"), nullptr);
  EXPECT_EQ(*got[0].header("User"), "me@x.it");
  ASSERT_NE(got[0].header("Authorization"), nullptr);
  EXPECT_EQ(*got[0].header("Authorization"), "Basic bWU6cGE6c3M=");
  // With an Expect header a client may hold back the body until the server answers, which would
  // delay the call.
  EXPECT_FALSE(got[0].hasHeaderIgnoringCase("Expect"));
}

TEST_F(HttpClientTest, PostWithoutTypeOrBodyGetsNoFormLabel) {
  net::HttpRequest request;
  request.method = "POST";
  request.url = server_.baseUrl() + "/echo";
  ASSERT_TRUE(net::send(request).ok());
  const auto got = server_.requests();
  ASSERT_EQ(got.size(), 1u);
  // No type was given, so none may be made up. A form label would describe a body that was never
  // set.
  EXPECT_FALSE(got[0].hasHeaderIgnoringCase("Content-Type"));
  ASSERT_NE(got[0].header("Content-Length"), nullptr);
  // The empty body is still announced with a length of zero, so the server knows that nothing
  // follows.
  EXPECT_EQ(*got[0].header("Content-Length"), "0");
}

TEST_F(HttpClientTest, GetReadsThePage) {
  const auto reply = net::send({"GET", server_.baseUrl() + "/page", {}, "", std::nullopt});
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value().status, 200);
  EXPECT_EQ(reply.value().body, "page");
  EXPECT_EQ(server_.requests().at(0).method, "GET");
}

TEST_F(HttpClientTest, HeaderValueWithLineBreakIsRefusedBeforeSending) {
  net::HttpRequest request{"POST", server_.baseUrl() + "/echo",
                           {{"User", "me@x.it\r\nX-Injected: 1"}}, "", std::nullopt};
  const auto reply = net::send(request);
  EXPECT_FALSE(reply.ok());
  // The refused value must not be repeated in the error text.
  EXPECT_EQ(reply.error().find("X-Injected"), std::string::npos);
  EXPECT_TRUE(server_.requests().empty());
}

// The buffered and the streamed transfer share one handle set-up: the same
// header lines are refused before anything is sent.
TEST_F(HttpClientTest, BothTransfersRefuseHeadersThatWouldSmuggleLines) {
  // Four ways to spoil a header line: a line break in the value, a line break in the name, a blank
  // in the name and an empty name.
  const net::Fields bad[] = {{{"User", "me@x.it\r\nX-Injected: 1"}},
                             {{"X-Injected: 1\r\nUser", "me"}},
                             {{"Bad Name", "v"}},
                             {{"", "v"}}};
  const auto ignore = [](const char*, size_t) { return true; };
  for (const auto& headers : bad) {
    EXPECT_FALSE(net::send({"GET", server_.baseUrl() + "/page", headers, "", std::nullopt}).ok());
    const auto streamed = net::streamGet(server_.baseUrl() + "/page", headers, ignore, 5);
    ASSERT_FALSE(streamed.ok());
    EXPECT_EQ(streamed.error().rfind("invalid header", 0), 0u) << streamed.error();
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(HttpClientTest, StreamedGetHandsOnTheBodyWithCanonicalHeaders) {
  std::string body;
  // The body may arrive in several pieces, so each one is appended.
  const auto keep = [&body](const char* data, size_t n) {
    body.append(data, n);
    return true;
  };
  const auto reply = net::streamGet(server_.baseUrl() + "/page", {{"user-agent", "vorla"}}, keep, 5);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value().status, 200);
  EXPECT_EQ(reply.value().statusLine, "200 OK");
  EXPECT_EQ(body, "page");
  const auto got = server_.requests();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_NE(got[0].header("User-Agent"), nullptr);
  EXPECT_EQ(*got[0].header("User-Agent"), "vorla");
}

TEST_F(HttpClientTest, UntrustedCertificateFailsTheRequest) {
  // A second, equally well-formed certificate that the server does not use. A bundle holding only
  // this one can be read but must not make the server trusted.
  SelfSignedCertificate other;
  const std::optional<std::string> bundles[] = {
      std::nullopt,                                   // the system's trust store only
      dir_.write("other.pem", other.pem()).string(),  // a bundle without our certificate
  };
  for (const auto& bundle : bundles) {
    // Shadows the fixture's bundle setting for one round only, so the second round does not build
    // on the first.
    vorla::test::EnvOverride env;
    if (bundle) env.set("VORLA_CA_BUNDLE", *bundle);
    else env.unset("VORLA_CA_BUNDLE");
    const auto reply = net::send({"GET", server_.baseUrl() + "/page", {}, "", std::nullopt});
    EXPECT_FALSE(reply.ok()) << bundle.value_or("system store");
    // The error has to mention the certificate, or a plain connection failure would pass as a
    // refusal.
    EXPECT_NE(reply.error().find("certificate"), std::string::npos) << reply.error();
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST(HttpClientErrors, NoServerGivesAnErrorTextWithoutCredentials) {
  const std::string base = vorla::test::unusedLoopbackUrl();
  // Puts a marker in the URL path, in a header and in the basic authentication, so a leak from any
  // of these places would show in the error.
  net::HttpRequest request{"POST",
                           base + "/bot4242:SeCrEtKeY/sendMessage?chat_id=-1&text=hi",
                           {{"Authorization", "Bearer TOKVALUE"}},
                           "{}",
                           net::BasicAuth{"me", "PASSWORDVALUE"}};
  const auto reply = net::send(request);
  ASSERT_FALSE(reply.ok());
  EXPECT_FALSE(reply.error().empty());
  // The last entry is no secret but an ordinary part of the path. Its absence shows that the error
  // does not quote that part of the URL either.
  for (const char* secret : {"SeCrEtKeY", "TOKVALUE", "PASSWORDVALUE", "sendMessage"})
    EXPECT_EQ(reply.error().find(secret), std::string::npos) << reply.error();
}
