#pragma once
// libcurl's process-wide initialisation, done once before the first use.

namespace vorla::net {

void ensureCurlInitialised();

}  // namespace vorla::net
