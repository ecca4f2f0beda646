#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/identity/identity.h"
#include "core/ports/credential_store.h"
#include "core/result.h"

namespace orvane {

// The only key names that may be stored, in the order start-up walks them.
inline constexpr std::array<std::string_view, 8> SECRET_KEYS = {
    "n8n-url",        "n8n-api-key",    "vercel-token",   "github-token",
    "stripe-api-key", "resend-api-key", "notion-api-key", "calcom-api-key"};

inline constexpr std::string_view SECRET_SERVICE = APP_IDENTIFIER;
inline constexpr std::string_view FORMER_SECRET_SERVICE = "com.varla.desktop";

// The stored form of a secret is UTF-16; larger values are refused.
inline constexpr std::size_t MAX_SECRET_UTF16_BYTES = 2560;

// One key's credential in a store: the service and the key name as user name.
struct SecretEntry {
  CredentialStore* store;
  std::string_view service;
  std::string_view user;

  std::expected<std::string, CredentialError> read() const { return store->read(service, user); }
  std::expected<void, CredentialError> write(std::string_view secret) const {
    return store->write(service, user, secret);
  }
  std::expected<void, CredentialError> remove() const { return store->remove(service, user); }
};

// Byte-exact, case-sensitive lookup in SECRET_KEYS.
std::optional<std::string_view> allowed_secret_key(std::string_view key);

// The entry of an allowed key under the given service; nothing otherwise.
std::optional<SecretEntry> secret_entry(CredentialStore& store, std::string_view key,
                                        std::string_view service = SECRET_SERVICE);

// The stored, non-empty text of an allowed key; nothing on every failure.
std::optional<std::string> read_secret(CredentialStore& store, std::string_view key);

// Stores a non-empty value; an empty value deletes the key instead.
Status store_secret(CredentialStore& store, std::string_view key, std::string_view value);

// Deletes a key; a key that was not stored counts as success.
Status clear_secret(CredentialStore& store, std::string_view key);

// Moves the keys left under the former service into the current one; logs
// "moved {n} key(s) to the new keychain entry" when n > 0. A store that gives
// no answer to its one search within CREDENTIAL_WAIT counts as holding none.
void migrate_secrets(CredentialStore& store);

}  // namespace orvane
