#pragma once
// The transport security of the devops connection as set: TLS when
// VORLA_DEVOPS_TLS is "1" (trusting VORLA_CA_BUNDLE when set, else the
// system's store), plaintext otherwise.
#include <optional>
#include <string>

#include "devops/grpc_client.h"

namespace vorla {

// nullopt for plaintext. A CA bundle that cannot be read sets `problem`.
std::optional<devops::ChannelTls> devopsTls(std::optional<std::string>& problem);

}  // namespace vorla
