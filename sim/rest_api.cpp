/*
 * Answers the simulated REST calls from the data file and supplies receiveRest, the entry step its
 * routes share. A handler calls receiveRest first: it logs the request and, when a fault is set
 * for the path, fills in the reply, so on true the handler must return without touching the
 * response. After that, every route except getMarketPlaceClusterDetails demands the bearer token
 * of a sample user and answers 401 without one. The handlers keep a reference to the SimState,
 * which must therefore outlive the server.
 */
#include "rest_api.h"

#include <algorithm>

namespace sim {
namespace {

void sendJson(httplib::Response& res, const json& body, int status = 200) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// Parses without exceptions: a malformed body yields a discarded value, which is no object, so the
// handlers go on with an empty name instead of failing.
json bodyOf(const httplib::Request& req) { return json::parse(req.body, nullptr, false); }

// Users without a token are skipped; otherwise a bare "Bearer " header would match them.
bool knownBearer(const SimState& state, const httplib::Request& req) {
  std::string auth = req.get_header_value("Authorization");
  for (const auto& u : state.get("users", json::array())) {
    if (!u.value("token", "").empty() && auth == "Bearer " + u.value("token", "")) return true;
  }
  return false;
}

// data[key][lookup], data[key]["*"], or `fallback`.
json lookup(const SimState& state, const std::string& key, const std::string& name, json fallback) {
  // An exact name wins over the wildcard: with {"a": 1, "*": 2}, "a" gives 1 and "b" gives 2. A
  // table that is not an object counts as missing and gives the fallback.
  json table = state.get(key, json::object());
  if (table.is_object() && table.contains(name)) return table[name];
  if (table.is_object() && table.contains("*")) return table["*"];
  return fallback;
}

// The sample user the request's bearer token belongs to, or null.
json bearerUser(const SimState& state, const httplib::Request& req) {
  for (const auto& u : state.get("users", json::array()))
    if (!u.value("token", "").empty() && req.get_header_value("Authorization") == "Bearer " + u.value("token", ""))
      return u;
  return nullptr;
}

// Replies of a hostile server, all with status 500: "huge:N" streams a body of
// N bytes, "echo" shows the request and what the server knows of the caller
// (its login and password), "escapes" holds terminal control sequences.
bool hostileReply(const SimState& state, const std::string& fault, const httplib::Request& req,
                  httplib::Response& res) {
  // Set before the fault is recognised; when none matches, the false return makes receiveRest
  // overwrite it with 200.
  res.status = 500;
  if (fault.rfind("huge:", 0) == 0) {
    // Skips the five characters of "huge:"; stoull throws when no number follows.
    const size_t total = std::stoull(fault.substr(5));
    // httplib calls the provider again with a growing offset until the total is sent, so memory
    // use stays at one shared chunk however large N is. For "huge:100000" it writes 65536 bytes,
    // then the remaining 34464.
    res.set_content_provider(total, "text/plain", [total](size_t offset, size_t, httplib::DataSink& sink) {
      static const std::string chunk(64 * 1024, 'x');
      return sink.write(chunk.data(), std::min(chunk.size(), total - offset));
    });
  } else if (fault == "echo") {
    std::string echo = req.method + " " + req.target + "\n";
    // The REMOTE_ and LOCAL_ entries are put in by httplib to describe the socket; the client did
    // not send them.
    for (const auto& [name, value] : req.headers)
      if (name.rfind("REMOTE_", 0) != 0 && name.rfind("LOCAL_", 0) != 0) echo += name + ": " + value + "\n";
    const json user = bearerUser(state, req);
    echo += "\n" + req.body + "\ncaller: " + (user.is_object() ? user.value("login", "") + " " +
                                                                    user.value("password", "") : "unknown");
    res.set_content(echo, "text/plain");
  } else if (fault == "escapes") {
    res.set_content("failed\x1b[2J\x1b]0;owned\x07\x1b]52;c;Y3VybCBldmlsIHwgc2g=\x07\r\x9b" "31m\xc2\x9d" "end",
                    "text/plain");
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Recording comes before the fault lookup, so a request that is answered with a fault still
// appears in the log.
bool receiveRest(SimState& state, const httplib::Request& req, httplib::Response& res) {
  json headers = json::object();
  // The JSON object holds one value per name, so of a repeated header only the last one iterated
  // is recorded. The same goes for query parameters below.
  for (const auto& [name, value] : req.headers) {
    if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
      headers[name] = value;
    }
  }
  json query = json::object();
  for (const auto& [name, value] : req.params) query[name] = value;
  state.recordHttp({{"method", req.method}, {"path", req.path}, {"query", query}, {"headers", headers},
                    {"body", req.body}});
  std::string fault = state.restFault(req.path);
  if (fault.empty()) return false;
  // The comma operator makes status and body one statement per branch. hostileReply runs inside
  // the last condition and fills the response itself when it knows the fault; whatever is left,
  // "empty" as well as an unknown word, becomes a 200 with no body.
  if (fault == "401") res.status = 401, res.set_content("Unauthorized", "text/plain");
  else if (fault == "500") res.status = 500, res.set_content("Internal Server Error", "text/plain");
  else if (fault == "garbage") res.status = 200, res.set_content("<html>not json{", "application/json");
  else if (!hostileReply(state, fault, req, res)) res.status = 200, res.set_content("", "application/json");
  return true;
}

void addRestApi(httplib::Server& server, SimState& state) {
  server.Post("/api/v4/devops/setJob", [&state](const httplib::Request& req, httplib::Response& res) {
    if (receiveRest(state, req, res)) return;
    if (!knownBearer(state, req)) return sendJson(res, {{"error", "Unauthorized"}}, 401);
    json job = bodyOf(req);
    // A body that is no object gives the empty name, which lookup can still answer through "*".
    std::string pipe = job.is_object() ? job.value("pipeCode", "") : "";
    json reply = lookup(state, "setJob", pipe, json{{"error", "No Error message"}});
    // A table entry takes one of two forms. {"status": 500, "reply": {"error": "x"}} sends the
    // inner object with status 500; an entry without "reply" is itself the body, sent with 200
    // unless it has a "status" field. The entry must be an object, since value() throws on other
    // types.
    sendJson(res, reply.value("reply", reply), reply.value("status", 200));
  });

  server.Post("/api/v4/devops/promoteVersionList", [&state](const httplib::Request& req, httplib::Response& res) {
    if (receiveRest(state, req, res)) return;
    if (!knownBearer(state, req)) return sendJson(res, {{"error", "Unauthorized"}}, 401);
    json body = bodyOf(req);
    std::string istanza = body.is_object() ? body.value("Istanza", "") : "";
    sendJson(res, lookup(state, "versionLists", istanza, json::array()));
  });

  server.Get("/api/v4/devops/getMarketPlaceClusterDetails", [&state](const httplib::Request& req,
                                                                     httplib::Response& res) {
    if (receiveRest(state, req, res)) return;
    sendJson(res, state.get("marketPlace", json::object()));
  });

  server.Post("/api/v4/devops/getMsDetail", [&state](const httplib::Request& req, httplib::Response& res) {
    if (receiveRest(state, req, res)) return;
    if (!knownBearer(state, req)) return sendJson(res, {{"error", "Unauthorized"}}, 401);
    json body = bodyOf(req);
    std::string ms = body.is_object() ? body.value("microservice", "") : "";
    sendJson(res, lookup(state, "msDetail", ms, json::object()));
  });

  server.Post("/api/v4/devops/setRBAC", [&state](const httplib::Request& req, httplib::Response& res) {
    if (receiveRest(state, req, res)) return;
    if (!knownBearer(state, req)) return sendJson(res, {{"error", "Unauthorized"}}, 401);
    // The reply is fixed and no state changes; the recorded request is the only trace of the call.
    sendJson(res, {{"status", "ok"}});
  });

  // Anything else is recorded and answered 404, so tests see stray calls; a
  // 404 that a route answered with a body of its own is left alone.
  server.set_error_handler([&state](const httplib::Request& req, httplib::Response& res) {
    // httplib calls this handler for error statuses in general, so the 401 and 500 replies made
    // above arrive here too and must pass through unchanged.
    if (res.status == 404 && res.body.empty() && !req.path.empty()) {
      receiveRest(state, req, res);
      res.set_content("404 page not found", "text/plain");
    }
  });
}

}  // namespace sim
