#include "platform/linux/credential_store_linux.h"

#include <memory>
#include <string>

#include <libsecret/secret.h>

namespace orvane {
namespace {

const SecretSchema* schema() {
  // The schema name is not matched, so that items written by other tools
  // under the same attributes are found.
  static const SecretSchema value = {"com.orvane.desktop.Credential",
                                     SECRET_SCHEMA_DONT_MATCH_NAME,
                                     {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                     0,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};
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

// Items under the same attributes that another tool made (another schema) are
// not replaced by a store; once ours is stored they are deleted, so that a
// later read cannot find the old value. Failures leave them.
void drop_foreign_items(const std::string& service, const std::string& user) {
  std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)> attributes(
      g_hash_table_new(g_str_hash, g_str_equal), &g_hash_table_unref);
  g_hash_table_insert(attributes.get(), const_cast<char*>("service"),
                      const_cast<char*>(service.c_str()));
  g_hash_table_insert(attributes.get(), const_cast<char*>("username"),
                      const_cast<char*>(user.c_str()));
  GList* items = secret_service_search_sync(nullptr, schema(), attributes.get(),
                                            static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL),
                                            nullptr, nullptr);
  for (GList* entry = items; entry != nullptr; entry = entry->next) {
    auto* item = static_cast<SecretItem*>(entry->data);
    std::unique_ptr<gchar, decltype(&g_free)> name(secret_item_get_schema_name(item), &g_free);
    if (!name || std::string(name.get()) != schema()->name)
      secret_item_delete_sync(item, nullptr, nullptr);
  }
  g_list_free_full(items, g_object_unref);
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
  const gboolean stored = secret_password_store_sync(
      schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &error, "service",
      s.c_str(), "username", u.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(failure_of(error));
  if (!stored)
    return std::unexpected(CredentialError::failure("Secret Service: the item was not stored"));
  drop_foreign_items(s, u);
  return {};
}

std::expected<void, CredentialError> SecretServiceStore::remove(std::string_view service,
                                                                std::string_view user) {
  const std::string s(service), u(user);
  GError* error = nullptr;
  const gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "service",
                                                      s.c_str(), "username", u.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(failure_of(error));
  if (!removed) return std::unexpected(CredentialError::no_entry());
  return {};
}

}  // namespace orvane
