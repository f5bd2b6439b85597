#pragma once
// vorlasdk doctor: checks the set-up the other commands rely on and says, for
// each check, whether it passed and what to do when it did not. It logs nobody
// in and sends no credentials.
#include <chrono>
#include <string>

namespace vorla::doctor {

struct Limits {
  std::chrono::milliseconds timeout{5000};  // for each wait on a server, a program or a file
  std::chrono::milliseconds budget{12000};  // for all the checks together, from their start
};

// Runs every check, each on a thread of its own, all side by side, and prints
// the findings in a fixed order. A check without a result when the budget is
// spent is shown as failed with what it waited for. 0 when every check
// passed, 1 otherwise.
int runDoctor(const std::string& secretOption, bool canary, const Limits& limits = {});

}  // namespace vorla::doctor

namespace vorla {

// The command: runs the checks and ends the process with their status.
void Doctor(const std::string& secretOption, bool canary);

}  // namespace vorla
