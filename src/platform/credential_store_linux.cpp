// Remembered credentials in the freedesktop Secret Service (GNOME Keyring,
// KWallet) over D-Bus, through libsecret. One item per secret name; its secret
// is a small JSON object holding the login and the password.
#include <libsecret/secret.h>

#include <nlohmann/json.hpp>

#include "platform/credential_store.h"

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
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error) g_error_free(error);
    if (!service) return false;
    g_object_unref(service);
    return true;
  }

  std::optional<Credentials> load(const std::string& secretName) override {
    GError* error = nullptr;
    gchar* text = secret_password_lookup_sync(schema(), nullptr, &error, "secret",
                                              secretName.c_str(), nullptr);
    if (error) g_error_free(error);
    if (!text) return std::nullopt;
    std::string stored(text);
    secret_password_free(text);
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
    GError* error = nullptr;
    gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT,
                                             credentialEntryName(secretName).c_str(), value.c_str(),
                                             nullptr, &error, "secret", secretName.c_str(), nullptr);
    if (error) g_error_free(error);
    return ok;
  }
};

}  // namespace

std::unique_ptr<CredentialStore> makeSystemCredentialStore() {
  return std::make_unique<SecretServiceStore>();
}

}  // namespace vorla::platform
