#pragma once
// The kill of a followed log, run on a thread of its own once a signal came.
#include <chrono>
#include <string>

namespace vorla::console {
class Spinner;
}

namespace vorla::devops_ops {

// The server confirms a kill by closing the kill stream without error.
enum class KillOutcome { Confirmed, Unconfirmed, Failed };

struct KillResult {
  KillOutcome outcome;
  std::string error;  // the error's text when Failed
};

// How long the kill waits for the server's confirmation.
inline constexpr std::chrono::milliseconds kKillConfirmWait{2000};

// Sends the kill request on a second PodLog stream of the connection,
// half-closes it and waits at most `confirmWait` for the server to close it.
// A server that does not close it in time (frozen, slow, out of reach) leaves
// the kill unconfirmed; any other failure is Failed.
KillResult sendKill(std::chrono::milliseconds confirmWait);

// What the console shows: two empty lines, the message, an empty line; for a
// failure, the error's text and a line end.
std::string killReport(const KillResult& result);

// sendKill with kKillConfirmWait, then stops the spinner, prints the report
// (a failure on a line of its own) and ends the process with status 1.
[[noreturn]] void sendKillAndEnd(console::Spinner& spinner);

}  // namespace vorla::devops_ops
