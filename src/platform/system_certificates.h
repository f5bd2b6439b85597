#pragma once
// The certificate authorities the operating system trusts, for TLS libraries
// that do not find them on their own.
#include <string>

namespace vorla::platform {

// Whether the system keeps its trusted authorities in a store of its own that
// a TLS library must be told to use (Windows' certificate store), rather than
// in the files the library reads by default (Linux's /etc/ssl).
bool certificatesInSystemStore();

// The authorities of the system's own store, PEM, one block each; "" where
// the TLS libraries read the system's files themselves.
std::string systemRootCertificatesPem();

}  // namespace vorla::platform
