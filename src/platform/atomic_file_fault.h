#pragma once
// The test seam of the atomic write, shared by its per-OS files: whether the
// hook set with setAtomicWriteFault makes this step fail.

namespace vorla::platform {

bool atomicWriteFaultAt(const char* step);

}  // namespace vorla::platform
