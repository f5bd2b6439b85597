// Remembered credentials in the freedesktop Secret Service (GNOME Keyring,
// KWallet) over D-Bus, through libsecret. One item per secret name; its secret
// is a small JSON object holding the login and the password.
#include <nlohmann/json.hpp>

#include "platform/credential_store.h"
#include "platform/secret_library_linux.h"

namespace vorla::platform {
namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {
      "cloud.quarnel.vorlasdk.Credentials",
      SECRET_SCHEMA_NONE,
      {{"secret", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

class SecretServiceStore : public CredentialStore {
 public:
  bool available() override {
    const SecretLibrary* lib = secretLibrary();
    if (!lib) return false;
    GError* error = nullptr;
    SecretService* service = lib->serviceGetSync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error) lib->errorFree(error);
    if (!service) return false;
    lib->objectUnref(service);
    return true;
  }

  std::optional<Credentials> load(const std::string& secretName) override {
    const SecretLibrary* lib = secretLibrary();
    if (!lib) return std::nullopt;
    GError* error = nullptr;
    gchar* text = lib->passwordLookupSync(schema(), nullptr, &error, "secret", secretName.c_str(),
                                          nullptr);
    if (error) lib->errorFree(error);
    if (!text) return std::nullopt;
    std::string stored(text);
    lib->passwordFree(text);
    // Members are looked at in place: copying a deeply nested value recurses.
    auto doc = nlohmann::json::parse(stored, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return std::nullopt;
    const auto login = doc.find("login"), password = doc.find("password");
    if (login == doc.end() || password == doc.end() || !login->is_string() || !password->is_string()) {
      return std::nullopt;
    }
    return Credentials{login->get<std::string>(), password->get<std::string>()};
  }

  bool save(const std::string& secretName, const Credentials& credentials) override {
    std::string value;
    try {
      value = nlohmann::json{{"login", credentials.login}, {"password", credentials.password}}.dump();
    } catch (const nlohmann::json::exception&) {
      return false;  // not UTF-8: it could not be given back unchanged, so it is not kept
    }
    const SecretLibrary* lib = secretLibrary();
    if (!lib) return false;
    GError* error = nullptr;
    gboolean ok = lib->passwordStoreSync(schema(), SECRET_COLLECTION_DEFAULT,
                                         credentialEntryName(secretName).c_str(), value.c_str(),
                                         nullptr, &error, "secret", secretName.c_str(), nullptr);
    if (error) lib->errorFree(error);
    return ok;
  }
};

}  // namespace

std::unique_ptr<CredentialStore> makeSystemCredentialStore() {
  return std::make_unique<SecretServiceStore>();
}

}  // namespace vorla::platform
