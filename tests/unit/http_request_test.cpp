// Request heads, path normalisation and the query of the download server.
#include <gtest/gtest.h>

#include <chrono>

#include "httpd/request.h"
#include "httpd/route.h"

namespace vorla::httpd {
namespace {

TEST(HttpRequest, HeadEndsAtTheFirstEmptyLine) {
  // The result is the offset just past the empty line, where the body starts: 16 bytes of request
  // line, 9 of Host and 2 for the empty line make 27. With bare LF line ends the same head gives
  // 15 + 8 + 1 = 24.
  EXPECT_EQ(headEnd("GET / HTTP/1.1\r\nHost: x\r\n\r\nBODY"), 27u);
  EXPECT_EQ(headEnd("GET / HTTP/1.1\nHost: x\n\nBODY"), 24u);
  EXPECT_EQ(headEnd("GET / HTTP/1.1\r\nHost: x\r\n"), std::string_view::npos);
}

// A head that arrives in pieces is found where the whole of it shows its end,
// wherever the pieces break, the line ends included.
TEST(HttpRequest, AHeadInPiecesEndsWhereTheWholeHeadEnds) {
  const std::string heads[] = {
      "GET / HTTP/1.1\r\nHost: x\r\n\r\nBODY",
      "GET / HTTP/1.1\nHost: x\n\nBODY",
      "\r\n\r\n\nGET / HTTP/1.1\r\n\r\n",  // empty lines before the request line
      "GET / HTTP/1.1\r\nX: a\r\r\n\r\n",
      "GET / HTTP/1.1\r\nHost: x\r\n",           // not complete
      "\r\n\r\n",
  };
  for (const std::string& head : heads) {
    // Pieces of one to three bytes put breaks inside a CR LF pair as well as between two of them.
    for (size_t piece = 1; piece <= 3; ++piece) {
      // A scan remembers its progress through one head, so each head and piece size starts with a
      // new one.
      HeadEndScan scan;
      size_t found = std::string_view::npos;
      for (size_t have = 0; have < head.size() && found == std::string_view::npos;) {
        have = std::min(head.size(), have + piece);
        // The scan is handed everything received so far, not just the new piece. The length grows
        // before the call, so the last call sees the whole head; for an incomplete head the loop
        // ends there with npos.
        found = scan.find(std::string_view(head).substr(0, have));
      }
      EXPECT_EQ(found, headEnd(head)) << head << " in pieces of " << piece;
    }
  }
}

// Each byte is looked at about once: a 1 MiB head a byte at a time costs
// milliseconds, where scanning the whole head after every byte costs minutes.
TEST(HttpRequest, AHeadReadAByteAtATimeCostsTimeInLineWithItsSize) {
  std::string head = "GET / HTTP/1.1\r\n";
  while (head.size() < (1u << 20)) head += "X-Filler: " + std::string(50, 'a') + "\r\n";
  // This is the only empty line in the head, so the end must be found at head.size() and not
  // before every byte has been read.
  head += "\r\n";
  const auto start = std::chrono::steady_clock::now();
  HeadEndScan scan;
  size_t found = std::string_view::npos;
  for (size_t have = 1; have <= head.size() && found == std::string_view::npos; ++have)
    found = scan.find(std::string_view(head).substr(0, have));
  EXPECT_EQ(found, head.size());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(HttpRequest, ParsesOrRefuses) {
  struct Case {
    std::string head;
    // The value 0 belongs to the table alone: the comparison below uses it when a head is returned
    // and reads error.status only when none is. A version such as HTTP/2.0 gives 505, while the
    // malformed heads give 400, among them two differing lengths, or a length together with
    // chunked.
    int status;  // 0: accepted
  };
  const std::vector<Case> cases = {
      {"GET /a?b HTTP/1.1\r\nHost: x", 0},
      {"POST http://h:8090/api?q=1 HTTP/1.0", 0},
      {"GET /a HTTP/2.0", 505},
      {"GET /a HTTP/1.1 extra", 400},
      {"GET /a", 400},
      {"G(T /a HTTP/1.1", 400},
      {"GET a HTTP/1.1", 400},
      {"GET /a\x01 HTTP/1.1", 400},
      {"GET /a FTP/1.1", 400},
      {"GET /a HTTP/1.1\r\nNo colon here", 400},
      {"GET /a HTTP/1.1\r\nContent-Length: 12x", 400},
      {"GET /a HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2", 400},
      {"GET /a HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked", 400},
  };
  for (const Case& c : cases) {
    HeadError error{0};
    const std::optional<RequestHead> head = parseHead(c.head, error);
    EXPECT_EQ(head ? 0 : error.status, c.status) << c.head;
  }
}

TEST(HttpRequest, KeepAliveBodyAndAbsoluteForm) {
  HeadError error{0};
  // An absolute target loses its scheme and host and keeps its query. The length is 2^31, one more
  // than a signed 32-bit integer holds, and "Close" counts despite its capital letter.
  auto head = parseHead("POST http://h:8090/x/y?file=lin HTTP/1.1\r\nContent-Length: 2147483648\r\nConnection: Close", error);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->target, "/x/y?file=lin");
  EXPECT_EQ(head->contentLength, 2147483648ull);
  EXPECT_FALSE(head->keepAlive);
  // Without a Connection header the version decides: HTTP/1.0 closes after the reply, HTTP/1.1
  // keeps the connection open.
  head = parseHead("GET / HTTP/1.0", error);
  ASSERT_TRUE(head);
  EXPECT_FALSE(head->keepAlive);
  head = parseHead("GET / HTTP/1.1\r\nTransfer-Encoding: chunked", error);
  ASSERT_TRUE(head);
  EXPECT_TRUE(head->keepAlive);
  EXPECT_TRUE(head->chunked);
}

// Escapes are decoded before dot segments are resolved, so "download/..%2fx" becomes
// "download/../x" and then "/api/v4/vorlasdk/x", which is off the route. Checking the route on the
// raw target would let it pass. A ".." at the root stays at the root, and runs of slashes become
// one.
TEST(HttpRoute, NormalisedPathAndTheRoute) {
  struct Case {
    std::string target;
    std::string path;
    // True for the download path itself and for what lies below it after a slash, so "downloads/"
    // does not match; case counts.
    bool route;
  };
  const std::vector<Case> cases = {
      {"/api/v4/vorlasdk/download/?file=lin", "/api/v4/vorlasdk/download/", true},
      {"/api/v4/vorlasdk/download?file=win", "/api/v4/vorlasdk/download", true},
      {"/api/v4/vorlasdk/download/a/b", "/api/v4/vorlasdk/download/a/b", true},
      {"/api/v4/vorlasdk/download/./x/..", "/api/v4/vorlasdk/download/", true},
      {"/api/v4/vorlasdk/download/..", "/api/v4/vorlasdk/", false},
      {"/api/v4/vorlasdk/download/%2e%2E/x", "/api/v4/vorlasdk/x", false},
      {"/api/v4/vorlasdk/download/..%2fx", "/api/v4/vorlasdk/x", false},
      {"/api/v4/vorlasdk/downloads/", "/api/v4/vorlasdk/downloads/", false},
      {"/api/v4/vorlasdk/download%2F", "/api/v4/vorlasdk/download/", true},
      {"//api///v4/vorlasdk/download/", "/api/v4/vorlasdk/download/", true},
      {"/../../api/v4/vorlasdk/download/", "/api/v4/vorlasdk/download/", true},
      {"/", "/", false},
      {"/API/v4/vorlasdk/download/", "/API/v4/vorlasdk/download/", false},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> path = normalisedPath(c.target);
    ASSERT_TRUE(path) << c.target;
    EXPECT_EQ(*path, c.path) << c.target;
    EXPECT_EQ(isDownloadRoute(*path), c.route) << c.target;
  }
  // An escape that is not two hex digits, or is cut short, gives no path at all.
  EXPECT_FALSE(normalisedPath("/api/%zz"));
  EXPECT_FALSE(normalisedPath("/api/%2"));
}

TEST(HttpRoute, FirstFileValue) {
  struct Case {
    std::string target, value;
  };
  // Names are decoded before they are compared, so "fil%65" matches "file", but "File" does not. A
  // pair with a broken escape is skipped and the next one counts: "file=%zz&file=win" gives "win".
  // A missing name and an empty value both give an empty string.
  const std::vector<Case> cases = {
      {"/d?file=lin", "lin"},          {"/d?x=1&file=mac&file=win", "mac"},
      {"/d?file=%6c%69n", "lin"},      {"/d?file=a+b%20c", "a b c"},
      {"/d?file=", ""},                {"/d?file", ""},
      {"/d", ""},                      {"/d?file=%zz&file=win", "win"},
      {"/d?fil%65=macarm", "macarm"},  {"/d?File=lin", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(firstQueryValue(c.target, "file"), c.value) << c.target;
}

}  // namespace
}  // namespace vorla::httpd
