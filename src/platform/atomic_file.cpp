/*
 * Keeps one process-wide fault hook behind a mutex; with an empty hook no step fails.
 */
#include <mutex>

#include "platform/atomic_file.h"
#include "platform/atomic_file_fault.h"

namespace vorla::platform {
namespace {

std::mutex faultMutex;
AtomicWriteFault currentFault;

}  // namespace

bool atomicWriteFaultAt(const char* step) {
  std::lock_guard lock(faultMutex);
  // The hook runs under the lock, so it must not call setAtomicWriteFault.
  return currentFault && currentFault(step);
}

void setAtomicWriteFault(AtomicWriteFault fault) {
  std::lock_guard lock(faultMutex);
  currentFault = std::move(fault);
}

}  // namespace vorla::platform
