#pragma once

#include "core/ports/credential_store.h"

namespace orvane {

// Generic credentials of the Credential Manager: target "{user}.{service}",
// the user name stored beside it, enterprise persistence, and the secret as
// UTF-16LE without a terminator. Found by the target name alone.
class CredentialManagerStore final : public CredentialStore {
 public:
  std::expected<std::string, CredentialError> read(std::string_view service,
                                                   std::string_view user) override;
  std::expected<void, CredentialError> write(std::string_view service, std::string_view user,
                                             std::string_view secret) override;
  std::expected<void, CredentialError> remove(std::string_view service,
                                              std::string_view user) override;
  // Local reads that never wait on anyone, so the limit is not needed.
  std::expected<std::map<std::string, std::string>, CredentialError> read_many(
      std::string_view service, std::span<const std::string_view> users,
      std::chrono::milliseconds limit) override;
};

}  // namespace orvane
