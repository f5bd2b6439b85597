#pragma once
// How a chooser or lookup ends when the devops server cannot give it what it
// needs: the same two messages for every failed call, the same one line for
// everything that is missing.
#include <grpcpp/grpcpp.h>

#include <string>

#include "session/login_res.h"

namespace vorla::choosers {

// A failed call: its text on a line of its own, then the log line
// "error streaming RPC: <text>" on standard error; ends with status 1.
[[noreturn]] void endOnCallFailure(const grpc::Status& status);

// Ends on status when the call failed; returns otherwise.
void checkCall(const grpc::Status& status);

// Something the server should have sent is missing (an empty list, no tenant,
// no sprint branch): an empty line, the text, an empty line; ends with status 1.
[[noreturn]] void endOnMissing(const std::string& text);

// The code of the session's first tenant; ends through endOnMissing when the
// session has none.
std::string firstTenant(const LoginRes& session);

}  // namespace vorla::choosers
