#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "core/ports/credential_store.h"

namespace orvane::testing {

// An in-memory credential store keyed by (service, user), with switches that
// make single operations fail the way a real store can.
class FakeCredentialStore final : public CredentialStore {
 public:
  using Key = std::pair<std::string, std::string>;

  std::expected<std::string, CredentialError> read(std::string_view service,
                                                   std::string_view user) override {
    std::lock_guard guard(lock_);
    ++reads;
    if (fail_reads) return std::unexpected(CredentialError::failure("store offline"));
    auto found = items.find(Key(service, user));
    if (found == items.end()) return std::unexpected(CredentialError::no_entry());
    return found->second;
  }
  std::expected<void, CredentialError> write(std::string_view service, std::string_view user,
                                             std::string_view secret) override {
    std::lock_guard guard(lock_);
    ++writes;
    if (fail_writes.contains(std::string(user))) {
      return std::unexpected(CredentialError::failure("write refused"));
    }
    items[Key(service, user)] = std::string(secret);
    return {};
  }
  std::expected<void, CredentialError> remove(std::string_view service,
                                              std::string_view user) override {
    std::lock_guard guard(lock_);
    ++removes;
    if (fail_removes) return std::unexpected(CredentialError::failure("delete refused"));
    if (items.erase(Key(service, user)) == 0) return std::unexpected(CredentialError::no_entry());
    return {};
  }

  std::map<Key, std::string> items;
  std::set<std::string> fail_writes;
  bool fail_reads = false;
  bool fail_removes = false;
  int reads = 0;
  int writes = 0;
  int removes = 0;

 private:
  std::mutex lock_;
};

}  // namespace orvane::testing
