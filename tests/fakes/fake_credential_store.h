#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "core/ports/credential_store.h"
#include "fakes/contract_fault.h"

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
  std::expected<std::map<std::string, std::string>, CredentialError> read_many(
      std::string_view service, std::span<const std::string_view> users,
      std::chrono::milliseconds limit) override {
    if (limit <= std::chrono::milliseconds::zero()) contract_fault("read_many needs a time limit");
    std::lock_guard guard(lock_);
    ++searches;
    if (stalled) return std::unexpected(CredentialError::timed_out("no answer in time"));
    if (fail_reads) return std::unexpected(CredentialError::failure("store offline"));
    std::map<std::string, std::string> found;
    for (const std::string_view user : users) {
      if (auto item = items.find(Key(service, user)); item != items.end())
        found.emplace(user, item->second);
    }
    return found;
  }

  std::map<Key, std::string> items;
  std::set<std::string> fail_writes;
  bool fail_reads = false;
  bool fail_removes = false;
  // The store never answers: every search runs into its limit.
  bool stalled = false;
  int reads = 0;
  int writes = 0;
  int removes = 0;
  int searches = 0;

 private:
  std::mutex lock_;
};

}  // namespace orvane::testing
