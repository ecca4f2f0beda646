/*
 * Reads, writes, clears and migrates secrets in the credential store, accepting only names listed
 * in SECRET_KEYS. secret_entry binds an allowed name to the store and service, and read_secret,
 * store_secret and clear_secret act through it. migrate_secrets copies values from
 * FORMER_SECRET_SERVICE into the current entries and removes the former ones.
 */
#include "integrations/secret_keys.h"

#include <algorithm>

#include "core/system/log.h"
#include "core/text/utf8.h"

namespace orvane {

std::optional<std::string_view> allowed_secret_key(std::string_view key) {
  const auto found = std::find(SECRET_KEYS.begin(), SECRET_KEYS.end(), key);
  if (found == SECRET_KEYS.end()) return std::nullopt;
  // The returned view is the element of SECRET_KEYS, not the argument, so the name in a
  // SecretEntry does not depend on the caller's buffer.
  return *found;
}

std::optional<SecretEntry> secret_entry(CredentialStore& store, std::string_view key,
                                        std::string_view service) {
  const auto name = allowed_secret_key(key);
  if (!name) return std::nullopt;
  return SecretEntry{&store, service, *name};
}

std::optional<std::string> read_secret(CredentialStore& store, std::string_view key) {
  const auto entry = secret_entry(store, key);
  if (!entry) return std::nullopt;
  auto value = entry->read();
  // An empty stored value counts as absent, which matches store_secret clearing a key when given
  // an empty value.
  if (!value || value->empty()) return std::nullopt;
  return std::move(*value);
}

Status store_secret(CredentialStore& store, std::string_view key, std::string_view value) {
  const auto entry = secret_entry(store, key);
  if (!entry) return fail("unknown key " + std::string(key));
  if (value.empty()) {
    // Storing nothing clears the key; a key that was not there is fine, but
    // a delete the store refused must not pass for success.
    auto removed = entry->remove();
    if (!removed && removed.error().kind != CredentialError::Kind::NoEntry) {
      return fail(removed.error().message);
    }
    return ok();
  }
  // The limit is counted in UTF-16 bytes, two per code unit: for example, 100 code units count as
  // 200 bytes.
  if (utf16_length(value) * 2 > MAX_SECRET_UTF16_BYTES) {
    return fail("The secret is longer than the credential store allows (" +
                std::to_string(MAX_SECRET_UTF16_BYTES) + " bytes)");
  }
  auto written = entry->write(value);
  if (!written) return fail(written.error().message);
  return ok();
}

Status clear_secret(CredentialStore& store, std::string_view key) {
  const auto entry = secret_entry(store, key);
  if (!entry) return fail("unknown key " + std::string(key));
  auto removed = entry->remove();
  if (!removed && removed.error().kind != CredentialError::Kind::NoEntry) {
    return fail(removed.error().message);
  }
  return ok();
}

void migrate_secrets(CredentialStore& store) {
  // One bounded search: a keyring that never answers must not hold the start.
  const auto former = store.read_many(FORMER_SECRET_SERVICE, SECRET_KEYS, CREDENTIAL_WAIT);
  // Only a timeout is logged; any other failure ends the migration without a log entry.
  if (!former) {
    if (former.error().kind == CredentialError::Kind::TimedOut)
      write_log("former keys not looked for: " + former.error().message);
    return;
  }
  int moved = 0;
  for (const auto key : SECRET_KEYS) {
    const auto old_value = former->find(std::string(key));
    if (old_value == former->end()) continue;
    // A key already set in the new entry keeps its value, and an empty former value is not copied;
    // in both cases the former entry is only removed.
    const bool keep_current = read_secret(store, key).has_value();
    // When storing fails, the former entry is kept so the value is not lost, and the key is not
    // counted.
    if (!keep_current && !old_value->second.empty() && !store_secret(store, key, old_value->second))
      continue;
    (void)store.remove(FORMER_SECRET_SERVICE, key);
    ++moved;
  }
  if (moved > 0) write_log("moved " + std::to_string(moved) + " key(s) to the new keychain entry");
}

}  // namespace orvane
