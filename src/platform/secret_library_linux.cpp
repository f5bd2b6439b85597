#include "platform/secret_library_linux.h"

#include <dlfcn.h>

namespace vorla::platform {
namespace {

template <typename Function>
bool resolve(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

const SecretLibrary* load() {
  // By its versioned name, from the system's library path only.
  void* handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  static SecretLibrary library{};
  // GLib's calls resolve through libsecret's own dependencies.
  const bool complete = resolve(handle, "secret_service_get_sync", library.serviceGetSync) &&
                        resolve(handle, "secret_password_lookup_sync", library.passwordLookupSync) &&
                        resolve(handle, "secret_password_store_sync", library.passwordStoreSync) &&
                        resolve(handle, "secret_password_free", library.passwordFree) &&
                        resolve(handle, "g_error_free", library.errorFree) &&
                        resolve(handle, "g_object_unref", library.objectUnref);
  // The library stays loaded for the rest of the process: GLib cannot be unloaded.
  return complete ? &library : nullptr;
}

}  // namespace

const SecretLibrary* secretLibrary() {
  static const SecretLibrary* const library = load();
  return library;
}

}  // namespace vorla::platform
