/*
 * Serves a tool download and its checksum through one route, driven by "toolSite" in the data.
 * Once receiveRest has let the request through, the path's ending selects checksum or file, and
 * "fault" selects how the reply goes wrong. Slow and broken replies use content providers, which
 * run after the handler has returned and so capture copies of the text they send.
 */
#include "tool_site.h"

#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "rest_api.h"

namespace sim {
namespace {

std::string sha256Hex(const std::string& data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  // High half first: the byte 0xaf becomes "af".
  for (unsigned char b : digest) out += {hex[b >> 4], hex[b & 15]};
  return out;
}

}  // namespace

void addToolSite(httplib::Server& server, SimState& state) {
  server.Get(R"(/cli/stable/[^/]+/okteto[^/]*)", [&state](const httplib::Request& req, httplib::Response& res) {
    if (receiveRest(state, req, res)) return;
    const json site = state.get("toolSite", json::object());
    const std::string body = site.value("body", "#!/bin/sh\necho fake tool\n");
    const std::string fault = site.value("fault", "");
    // Seven is the length of ".sha256"; the size test keeps the subtraction from wrapping on a
    // short path.
    const bool checksum = req.path.size() > 7 && req.path.substr(req.path.size() - 7) == ".sha256";
    if (fault == "404" || (checksum && fault == "noChecksum")) {
      res.status = 404;
      res.set_content("404 page not found", "text/plain");
      return;
    }
    if (checksum) {
      // By default the digest matches the body served; a "sha256" in the data replaces it, and
      // "wrongDigest" overrides both.
      std::string sum = site.value("sha256", sha256Hex(body));
      if (fault == "wrongDigest") sum = sha256Hex(body + "tampered");
      const std::string text = sum + "  okteto\n";
      if (fault == "trickleChecksum") {
        const auto delay = std::chrono::milliseconds(site.value("pieceDelayMs", 2000));
        // One byte per call, with the pause before each but the first. A 64-digit digest makes 73
        // bytes, so the default 2000 ms stretches the reply to 144 seconds.
        res.set_content_provider(text.size(), "text/plain",
                                 [text, delay](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset > 0) std::this_thread::sleep_for(delay);
                                   return sink.write(text.data() + offset, 1);
                                 });
        return;
      }
      res.set_content(text, "text/plain");
      return;
    }
    if (fault == "stall" || fault == "cut") {
      const bool stall = fault == "stall";
      res.set_content_provider(body.size(), "application/octet-stream",
                               [body, stall](size_t offset, size_t, httplib::DataSink& sink) {
                                 // The full length is announced but only half is sent: 12 of the
                                 // default body's 25 bytes. The next call returns false, which
                                 // ends the transfer early; "stall" first stays silent for eight
                                 // seconds.
                                 if (offset == 0) return sink.write(body.data(), body.size() / 2);
                                 if (stall) std::this_thread::sleep_for(std::chrono::seconds(8));
                                 return false;
                               });
      return;
    }
    if (const size_t pieces = site.value("pieces", 0u); pieces > 1) {
      // Rounds up so that the pieces cover the whole body: 25 bytes in 4 pieces gives a size of 7,
      // sent as 7, 7, 7 and 4.
      const size_t size = (body.size() + pieces - 1) / pieces;
      const auto delay = std::chrono::milliseconds(site.value("pieceDelayMs", 0));
      res.set_content_provider(body.size(), "application/octet-stream",
                               [body, size, delay](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset > 0) std::this_thread::sleep_for(delay);
                                 return sink.write(body.data() + offset, std::min(size, body.size() - offset));
                               });
      return;
    }
    res.set_content(body, "application/octet-stream");
  });
}

}  // namespace sim
