#pragma once
// A check on a thread of its own, started at once and awaited until a
// deadline. A check that is still running then is not waited for: its line
// says it failed and what it waited for, and the thread ends by itself later.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "doctor/finding.h"
#include "doctor/wait_note.h"

namespace vorla::doctor {

using CheckClock = std::chrono::steady_clock;

class CheckThread {
 public:
  using Check = std::function<Findings(WaitNote&)>;
  // name: what is checked, for the line of a late check ("git");
  // waitingFor: what the check waits for until it says otherwise.
  CheckThread(std::string name, std::string waitingFor, Check check);

  // The check's findings; once `deadline` has passed, one failed finding
  // "<name>: no result within <budget> s, still waiting for <what>".
  Findings result(CheckClock::time_point deadline, std::chrono::milliseconds budget);

 private:
  struct Shared;
  std::string name_;
  std::shared_ptr<Shared> shared_;
  std::future<Findings> findings_;
};

// Waits until no check of this process runs; false when some still does
// after the time-out.
bool waitUntilChecksEnd(std::chrono::milliseconds timeout);

}  // namespace vorla::doctor
