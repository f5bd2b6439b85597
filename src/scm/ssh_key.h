#pragma once
// What a private key file is, read before connecting: its algorithm and
// whether a passphrase protects it. No key material leaves this file.
#include <string>

#include "util/result.h"

namespace vorla::scm {

enum class KeyKind { Ed25519, Ecdsa, Rsa, Other };

// The kind of the private key at `path`. Errors name the file: unreadable,
// not a private key, or protected by a passphrase (never asked for).
util::Result<KeyKind> inspectPrivateKey(const std::string& path);

// The full path of a key file inside ~/.ssh.
std::string keyFilePath(const std::string& keyFile);

}  // namespace vorla::scm
