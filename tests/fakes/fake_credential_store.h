#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "core/ports/credential_store.h"
#include "fakes/contract_fault.h"

namespace orvane::testing {

// An in-memory credential store keyed by (service, user), with switches that
// make single operations fail the way a real store can, and that make it
// slow (`delay`), hold every call until released (`gate`, a keyring that
// hangs) or throw from a read. It counts how many calls it is in at once.
class FakeCredentialStore final : public CredentialStore {
 public:
  using Key = std::pair<std::string, std::string>;

  std::expected<std::string, CredentialError> read(std::string_view service,
                                                   std::string_view user) override {
    const InCall call(*this);
    std::lock_guard guard(lock_);
    ++reads;
    if (throw_on_read) throw std::runtime_error("the store broke down");
    if (stalled) return std::unexpected(CredentialError::timed_out("no answer in time"));
    if (fail_reads) return std::unexpected(CredentialError::failure("store offline"));
    auto found = items.find(Key(service, user));
    if (found == items.end()) return std::unexpected(CredentialError::no_entry());
    return found->second;
  }
  std::expected<void, CredentialError> write(std::string_view service, std::string_view user,
                                             std::string_view secret) override {
    const InCall call(*this);
    std::lock_guard guard(lock_);
    ++writes;
    if (stalled) return std::unexpected(CredentialError::timed_out("no answer in time"));
    if (fail_writes.contains(std::string(user))) {
      return std::unexpected(CredentialError::failure("write refused"));
    }
    items[Key(service, user)] = std::string(secret);
    return {};
  }
  std::expected<void, CredentialError> remove(std::string_view service,
                                              std::string_view user) override {
    const InCall call(*this);
    std::lock_guard guard(lock_);
    ++removes;
    if (stalled) return std::unexpected(CredentialError::timed_out("no answer in time"));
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
  bool throw_on_read = false;
  // The store never answers: every call runs into its limit.
  bool stalled = false;
  int reads = 0;
  int writes = 0;
  int removes = 0;
  int searches = 0;
  // Set before the calls begin: each read, write and remove first waits
  // this long, or until the gate opens.
  std::chrono::milliseconds delay{0};
  std::shared_future<void> gate;
  // The most calls that were in the store at the same time.
  std::atomic<int> most_at_once{0};

 private:
  struct InCall {
    explicit InCall(FakeCredentialStore& store) : store_(store) {
      const int now = ++store_.at_once_;
      for (int most = store_.most_at_once;
           now > most && !store_.most_at_once.compare_exchange_weak(most, now);) {
      }
      if (store_.gate.valid()) store_.gate.wait();
      if (store_.delay.count() > 0) std::this_thread::sleep_for(store_.delay);
    }
    ~InCall() { --store_.at_once_; }
    InCall(const InCall&) = delete;
    InCall& operator=(const InCall&) = delete;
    FakeCredentialStore& store_;
  };

  std::mutex lock_;
  std::atomic<int> at_once_{0};
};

}  // namespace orvane::testing
