#pragma once
// libsecret, loaded when the credential store is first used rather than at
// start-up: it brings GLib, GIO and a dozen more shared libraries that only a
// login needs. Linux only.
#include <libsecret/secret.h>

namespace vorla::platform {

// The libsecret and GLib calls the credential store makes.
struct SecretLibrary {
  SecretService* (*serviceGetSync)(SecretServiceFlags, GCancellable*, GError**);
  gchar* (*passwordLookupSync)(const SecretSchema*, GCancellable*, GError**, ...);
  gboolean (*passwordStoreSync)(const SecretSchema*, const gchar*, const gchar*, const gchar*,
                                GCancellable*, GError**, ...);
  void (*passwordFree)(gchar*);
  void (*errorFree)(GError*);
  void (*objectUnref)(gpointer);
};

// The library's calls, or null when libsecret is not installed (then no
// credential store is reachable). Loaded once, on the first call.
const SecretLibrary* secretLibrary();

}  // namespace vorla::platform
