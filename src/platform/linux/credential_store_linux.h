#pragma once

#include "core/ports/credential_store.h"

namespace orvane {

// The Secret Service (through libsecret): one item per secret with the
// attributes "service" and "username"; items other tools made with the same
// two attributes are found too. Every call it makes on the bus is cancelled
// at its operation's limit, with the one time-out text "Secret Service: no
// answer within {ms} ms"; without a session bus each operation fails at once
// rather than start one.
class SecretServiceStore final : public CredentialStore {
 public:
  std::expected<std::string, CredentialError> read(std::string_view service,
                                                   std::string_view user) override;
  std::expected<void, CredentialError> write(std::string_view service, std::string_view user,
                                             std::string_view secret) override;
  std::expected<void, CredentialError> remove(std::string_view service,
                                              std::string_view user) override;
  // One search by the service attribute alone.
  std::expected<std::map<std::string, std::string>, CredentialError> read_many(
      std::string_view service, std::span<const std::string_view> users,
      std::chrono::milliseconds limit) override;
};

}  // namespace orvane
