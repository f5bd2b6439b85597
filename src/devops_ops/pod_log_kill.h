#pragma once
// The kill of a followed log, run on a thread of its own once a signal came.
namespace vorla::console {
class Spinner;
}

namespace vorla::devops_ops {

// Sends the kill request on a second PodLog stream of the connection,
// half-closes it and waits for the server to close it (about 2 s at most),
// then stops the spinner, prints "Deployment Log is killed by the user" and
// ends the process with status 1. A kill that cannot be sent prints the
// error's text instead; the status is 1 too.
[[noreturn]] void sendKillAndEnd(console::Spinner& spinner);

}  // namespace vorla::devops_ops
