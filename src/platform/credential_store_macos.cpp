// Remembered credentials in the user's login Keychain: one generic password
// item per secret name, service "vorlasdk/<secret>", account = login.
#include <Security/Security.h>

#include "platform/credential_store.h"

namespace vorla::platform {
namespace {

// Holds no state of its own: load and save go straight to the Keychain, and both find an item by
// its service name alone.
class KeychainStore : public CredentialStore {
 public:
  bool available() override { return true; }

  std::optional<Credentials> load(const std::string& secretName) override {
    std::string service = credentialEntryName(secretName);
    UInt32 length = 0;
    void* data = nullptr;
    SecKeychainItemRef item = nullptr;
    // The account is left out of the search (length 0, null), so the item is found whatever its
    // login; the login is then read from the item.
    if (SecKeychainFindGenericPassword(nullptr, UInt32(service.size()), service.data(), 0, nullptr,
                                       &length, &data, &item) != errSecSuccess) {
      return std::nullopt;
    }
    Credentials out;
    out.password.assign(static_cast<const char*>(data), length);
    // The password buffer was allocated by the Keychain call and goes back through its own free
    // function, after the copy above.
    SecKeychainItemFreeContent(nullptr, data);
    out.login = accountOf(item);
    CFRelease(item);
    return out;
  }

  bool save(const std::string& secretName, const Credentials& c) override {
    std::string service = credentialEntryName(secretName);
    SecKeychainItemRef item = nullptr;
    // An item is unique by service and account together, so adding under a changed login would
    // leave two items for one service. The old one is therefore deleted first.
    if (SecKeychainFindGenericPassword(nullptr, UInt32(service.size()), service.data(), 0, nullptr,
                                       nullptr, nullptr, &item) == errSecSuccess) {
      SecKeychainItemDelete(item);
      CFRelease(item);
    }
    return SecKeychainAddGenericPassword(nullptr, UInt32(service.size()), service.data(),
                                         UInt32(c.login.size()), c.login.data(),
                                         UInt32(c.password.size()), c.password.data(),
                                         nullptr) == errSecSuccess;
  }

 private:
  // Asks for the account attribute only, not the password again. The returned data has no
  // terminating zero, so its length bounds the copy. On failure the login is empty and load still
  // returns the password.
  static std::string accountOf(SecKeychainItemRef item) {
    SecKeychainAttribute attr{kSecAccountItemAttr, 0, nullptr};
    SecKeychainAttributeList list{1, &attr};
    if (SecKeychainItemCopyContent(item, nullptr, &list, nullptr, nullptr) != errSecSuccess) return "";
    std::string account(static_cast<const char*>(attr.data), attr.length);
    SecKeychainItemFreeContent(&list, nullptr);
    return account;
  }
};

}  // namespace

std::unique_ptr<CredentialStore> makeSystemCredentialStore() {
  return std::make_unique<KeychainStore>();
}

}  // namespace vorla::platform
