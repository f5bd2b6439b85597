#pragma once
// The set-up as the program sees it: where each setting comes from (the
// environment or the environment file) and the endpoints they give.
#include <optional>
#include <string>

#include "devops/grpc_client.h"
#include "doctor/finding.h"

namespace vorla::doctor {

struct Setup {
  std::string envFile;       // <program home>/.env
  std::string restBase;      // "" when the settings give none
  std::string devopsTarget;  // "" when the settings give none that can be dialled
  std::optional<devops::ChannelTls> devopsTls;  // nullopt: plaintext
  std::string dominio;       // Host, or the default API host, as the login sends it
  std::string enviro;        // Env, or "prod", as the login sends it
  Findings findings;
};

// Reads the settings (the environment file was loaded at start-up) without
// ending the process on a faulty one: every fault becomes a finding.
Setup readSetup(bool canary);

}  // namespace vorla::doctor
