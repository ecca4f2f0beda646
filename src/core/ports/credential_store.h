#pragma once

#include <chrono>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

struct CredentialError {
  // TimedOut: the store did not answer within the caller's limit.
  enum class Kind { NoEntry, Failure, TimedOut };
  Kind kind = Kind::Failure;
  // The store's own description; never holds a secret.
  std::string message;

  static CredentialError no_entry() {
    return {Kind::NoEntry, "No matching entry found in secure storage"};
  }
  static CredentialError failure(std::string text) { return {Kind::Failure, std::move(text)}; }
  static CredentialError timed_out(std::string text) { return {Kind::TimedOut, std::move(text)}; }
};

// How long one call of a credential store may wait for the store's answer:
// a store in another process (the Secret Service) may answer late or never.
inline constexpr std::chrono::milliseconds CREDENTIAL_WAIT{2000};

// The system's credential store: one secret per (service, user name). The
// secret crosses this interface as UTF-8 text. read, write and remove give
// up with TimedOut when the store gave no answer within CREDENTIAL_WAIT.
// Any thread; implementations keep no state between calls.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual std::expected<std::string, CredentialError> read(std::string_view service,
                                                           std::string_view user) = 0;
  virtual std::expected<void, CredentialError> write(std::string_view service,
                                                     std::string_view user,
                                                     std::string_view secret) = 0;
  virtual std::expected<void, CredentialError> remove(std::string_view service,
                                                      std::string_view user) = 0;
  // The secrets that can be read of those users under the service, by user
  // name; users with none are left out. Asks the store once where it can
  // search, and gives up with TimedOut when no answer came within `limit`
  // (limit > 0), so that a store that never answers cannot hold the caller.
  virtual std::expected<std::map<std::string, std::string>, CredentialError> read_many(
      std::string_view service, std::span<const std::string_view> users,
      std::chrono::milliseconds limit) = 0;
};

}  // namespace orvane
