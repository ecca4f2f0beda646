#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace orvane {

struct CredentialError {
  enum class Kind { NoEntry, Failure };
  Kind kind = Kind::Failure;
  // The store's own description; never holds a secret.
  std::string message;

  static CredentialError no_entry() {
    return {Kind::NoEntry, "No matching entry found in secure storage"};
  }
  static CredentialError failure(std::string text) { return {Kind::Failure, std::move(text)}; }
};

// The system's credential store: one secret per (service, user name). The
// secret crosses this interface as UTF-8 text. Any thread; implementations
// keep no state between calls.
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
};

}  // namespace orvane
