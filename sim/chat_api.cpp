/*
 * Answers sendMessage posts to a bot path: receiveRest sees the request first and ends the
 * handling when it returns true, otherwise the reply comes from the data's "chat" entry.
 */
#include "chat_api.h"

#include <atomic>

#include "rest_api.h"

namespace sim {

void addChatApi(httplib::Server& server, SimState& state) {
  server.Post(R"(/bot([^/]*)/sendMessage)", [&state](const httplib::Request& req, httplib::Response& res) {
    if (receiveRest(state, req, res)) return;
    static std::atomic<int> nextId{1};
    const json chat = state.get("chat", json::object());
    json reply = chat.value("reply", json());
    if (reply.is_null()) {
      // Ids rise across requests, 1 then 2; a configured reply uses none up.
      reply = {{"ok", true},
               {"result", {{"message_id", nextId++}, {"date", 0}, {"text", req.get_param_value("text")}}}};
    }
    res.status = chat.value("status", 200);
    res.set_content(reply.dump(), "application/json");
  });
}

}  // namespace sim
