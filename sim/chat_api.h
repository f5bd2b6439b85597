#pragma once
// The chat service's Bot API as the simulator plays it: sendMessage, recorded
// like every REST request.
#include <httplib.h>

#include "sim_state.h"

namespace sim {

// POST /bot<token>/sendMessage?chat_id=..&text=.. answers a delivered message
// echoing the text, or what the data file's "chat" gives: {"status": 400,
// "reply": {"ok": false, ...}} to refuse.
void addChatApi(httplib::Server& server, SimState& state);

}  // namespace sim
