#pragma once
// The program's surroundings: the environment file and the two endpoints
// (the REST API host and the devops server's gRPC target) worked out from the
// environment values Host and Env.
#include <string>

namespace vorla {

// The program home directory: ".vorlasdk" in the user home directory.
std::string programHomeDir();

// Loads <home>/.vorlasdk/.env into the process environment; variables already
// set keep their values; a missing file is ignored.
void GetEnviroFile();

// The REST API host URL: Host unchanged, or the default API host when Host is
// unset. Warns about a Host without "http"; ends the process (status 0) when
// Host is set but Env is missing.
std::string getApiHost();

// The gRPC target "host:port" for Env, or "" (Env "dev" without Host). Ends the
// process (status 0) when a non-dev Host does not start with "https://".
std::string getUrlDial(bool canary);

// The port plus one, as decimal text; text that is not a number counts as 0.
std::string getCanaryPort(const std::string& port);

// Opens the devops connection to getUrlDial(canary) and stores it in
// GrpcClientInst; prints "Connecting to <target>".
void grpcConnect(bool canary);

// Value of an environment variable, "" when unset.
std::string envValue(const char* name);

}  // namespace vorla
