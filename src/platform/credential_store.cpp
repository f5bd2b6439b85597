/*
 * Hands out one process-wide credential store: the override pointer wins while it is set,
 * otherwise a system store is built on first use and kept.
 */
#include "platform/credential_store.h"

namespace vorla::platform {
namespace {

CredentialStore*& current() {
  static CredentialStore* store = nullptr;
  return store;
}

}  // namespace

CredentialStore& credentialStore() {
  if (current()) return *current();
  static std::unique_ptr<CredentialStore> system = makeSystemCredentialStore();
  return *system;
}

// Keeping the previous pointer lets overrides nest, provided they end in reverse order.
CredentialStoreOverride::CredentialStoreOverride(CredentialStore& store) : saved_(current()) {
  current() = &store;
}

CredentialStoreOverride::~CredentialStoreOverride() { current() = saved_; }

}  // namespace vorla::platform
