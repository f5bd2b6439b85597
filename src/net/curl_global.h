#pragma once
// libcurl's process-wide initialisation, done once before the first use.

namespace vorla::net {

// False when the transport could not be set up.
bool ensureCurlInitialised();

}  // namespace vorla::net
