#pragma once
// The platform's web services and the git host's SSH port, each reached
// within a time-out without a request, so nothing is sent to them.
#include <chrono>
#include <optional>
#include <string>

#include "doctor/finding.h"

namespace vorla::doctor {

// One web service: `name` for the line, `url` its address ("" when the setting
// is unset), `setting` the variable that sets it.
Finding checkWebService(const std::string& name, const std::string& url, const std::string& setting,
                        std::chrono::milliseconds timeout);

struct HostPort {
  std::string host;
  int port = 22;
};
// "host", "host:port", "[v6]:port" or a bare IPv6 literal; nullopt for an empty
// host or a bad port.
std::optional<HostPort> sshHostPort(const std::string& setting);

// The git host's SSH port (setting VORLA_GIT_SSH_HOST).
Finding checkSshHost(const std::string& setting, std::chrono::milliseconds timeout);

}  // namespace vorla::doctor
