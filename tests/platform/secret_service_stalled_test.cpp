#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "integrations/secret_keys.h"
#include "platform/linux/credential_store_linux.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

using std::chrono::steady_clock;

// Runs on a session bus whose Secret Service never answers
// (with-stalled-keyring.sh): each call would otherwise wait for D-Bus's
// 25 s default.
TEST(StalledSecretService, TheSearchGivesUpAtItsLimit) {
  SecretServiceStore store;
  const auto began = steady_clock::now();
  const auto found = store.read_many(FORMER_SECRET_SERVICE, SECRET_KEYS, FORMER_KEYS_WAIT);
  const auto waited = steady_clock::now() - began;
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().kind, CredentialError::Kind::TimedOut) << found.error().message;
  EXPECT_LT(waited, std::chrono::seconds(20)) << "the limit did not end the wait";
}

TEST(StalledSecretService, TheStartUpMoveLogsOneLineAndMovesOn) {
  testing::DataFolders folders;
  SecretServiceStore store;
  migrate_secrets(store);
  const std::string log = testing::read_file(folders.local() / "Orvane" / "orvane.log");
  EXPECT_NE(log.find(" former keys not looked for: Secret Service: no answer within 2000 ms\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace orvane
