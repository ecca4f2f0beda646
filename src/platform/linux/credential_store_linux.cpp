#include "platform/linux/credential_store_linux.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace orvane {
namespace {

const SecretSchema* schema() {
  // The schema name is not matched, so that items written by other tools
  // under the same attributes are found.
  static const SecretSchema value = {
      "com.orvane.desktop.Credential",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &value;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct SecretFree {
  void operator()(gchar* secret) const { secret_password_free(secret); }
};
using SecretPtr = std::unique_ptr<gchar, SecretFree>;

CredentialError failure_of(GError* raw) {
  ErrorPtr error(raw);
  return CredentialError::failure(std::string("Secret Service: ") +
                                  (error && error->message ? error->message : "unknown failure"));
}

}  // namespace

std::expected<std::string, CredentialError> SecretServiceStore::read(std::string_view service,
                                                                     std::string_view user) {
  const std::string s(service), u(user);
  GError* error = nullptr;
  SecretPtr secret(secret_password_lookup_sync(schema(), nullptr, &error, "service", s.c_str(),
                                               "username", u.c_str(), nullptr));
  if (error != nullptr) return std::unexpected(failure_of(error));
  if (!secret) return std::unexpected(CredentialError::no_entry());
  return std::string(secret.get());
}

std::expected<void, CredentialError> SecretServiceStore::write(std::string_view service,
                                                               std::string_view user,
                                                               std::string_view secret) {
  const std::string s(service), u(user), value(secret);
  const std::string label = u + "." + s;
  GError* error = nullptr;
  // Items of other tools under the same attributes carry another schema name,
  // which the store would keep beside ours: remove them so one item remains.
  secret_password_clear_sync(schema(), nullptr, &error, "service", s.c_str(), "username", u.c_str(),
                             nullptr);
  if (error != nullptr) return std::unexpected(failure_of(error));
  const gboolean stored =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                 nullptr, &error, "service", s.c_str(), "username", u.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(failure_of(error));
  if (!stored) return std::unexpected(CredentialError::failure("Secret Service: the item was not stored"));
  return {};
}

std::expected<void, CredentialError> SecretServiceStore::remove(std::string_view service,
                                                                std::string_view user) {
  const std::string s(service), u(user);
  GError* error = nullptr;
  const gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "service", s.c_str(),
                                                      "username", u.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(failure_of(error));
  if (!removed) return std::unexpected(CredentialError::no_entry());
  return {};
}

}  // namespace orvane
