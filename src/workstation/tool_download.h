#pragma once
// The development-container tool ("KubeSync" in every message): where it
// lives, where it is downloaded from, and the verified download.
#include <string>

#include "util/result.h"
#include "net/stream_download.h"

namespace vorla::workstation {

inline constexpr const char* kToolVersion = "3.5.1";

// <program home>/bin/okteto (".exe" on Windows).
std::string toolPath();

// The address of the tool for a system and architecture; `channel` is not
// read (the address always uses "stable").
util::Result<std::string> getDownloadURL(const std::string& os, const std::string& arch,
                                        const std::string& channel);

// The architecture asked for by a build of this architecture ("amd64" ->
// "x86_64"); anything unknown prints "Not supported architecture:" and gives "".
std::string requestedArchitecture(const std::string& ownArchitecture);
// This build's architecture in the usual short form ("amd64", "arm64", "386").
std::string ownArchitecture();

// Downloads `url` to `dest`: the body streams to a temporary file beside
// `dest` while its SHA-256 is computed; only a file whose digest matches the
// setting VORLA_TOOL_SHA256, or else the checksum published at url + ".sha256",
// is made executable and renamed to `dest`. `progress` follows the body's
// bytes. Returns the error text, "" on success.
std::string downloadFile(const std::string& url, const std::string& dest, long stallSeconds = 60,
                         const net::StreamProgress& progress = {});

// The tool's path, downloading it first when missing.
util::Result<std::string> ensureOkteto();

}  // namespace vorla::workstation
