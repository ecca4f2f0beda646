/*
 * Checks that SecretServiceStore stops waiting on a Secret Service that holds the bus name but
 * never replies. Each test times a call and expects a TimedOut CredentialError instead of a hang.
 * The first test covers the batch search of the former service, the second covers single read,
 * write and remove, and the third covers the start-up migration, which must log the failure and
 * return.
 */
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
  // The search looks for every key in SECRET_KEYS under the former service and is bounded by
  // CREDENTIAL_WAIT. The 20 s check below only proves it ended well before D-Bus's own time-out.
  const auto found = store.read_many(FORMER_SECRET_SERVICE, SECRET_KEYS, CREDENTIAL_WAIT);
  const auto waited = steady_clock::now() - began;
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().kind, CredentialError::Kind::TimedOut) << found.error().message;
  EXPECT_LT(waited, std::chrono::seconds(20)) << "the limit did not end the wait";
}

// Every call gives up at the one bound, with the one time-out text.
TEST(StalledSecretService, EveryCallGivesUpAtTheBoundWithTheOneText) {
  SecretServiceStore store;
  // The expected message is a fixed literal, not built from CREDENTIAL_WAIT, so the two have to
  // agree for this test to pass.
  const std::string text = "Secret Service: no answer within 2000 ms";
  const auto timed = [](auto call) {
    const auto began = steady_clock::now();
    auto result = call();
    return std::pair(std::move(result), steady_clock::now() - began);
  };
  const auto [read, read_took] = timed([&] { return store.read(SECRET_SERVICE, "github-token"); });
  const auto [written, write_took] =
      timed([&] { return store.write(SECRET_SERVICE, "github-token", "ghp_1"); });
  const auto [removed, remove_took] =
      timed([&] { return store.remove(SECRET_SERVICE, "github-token"); });
  // A call that unexpectedly succeeds adds a default CredentialError here instead of calling
  // error() on a success, so the checks below report it as a failure.
  for (const auto& [error, took] :
       {std::pair(read ? CredentialError{} : read.error(), read_took),
        std::pair(written ? CredentialError{} : written.error(), write_took),
        std::pair(removed ? CredentialError{} : removed.error(), remove_took)}) {
    EXPECT_EQ(error.kind, CredentialError::Kind::TimedOut) << error.message;
    EXPECT_EQ(error.message, text);
    // The 50 ms slack on the lower bound shows that the call waited out the whole bound rather
    // than failing early; the upper bound allows 3 s of overhead.
    EXPECT_GE(took, CREDENTIAL_WAIT - std::chrono::milliseconds(50));
    EXPECT_LT(took, CREDENTIAL_WAIT + std::chrono::seconds(3)) << "the bound did not end the wait";
  }
}

// migrate_secrets returns nothing to check, so the test reads the log in the local data folder
// that testing::DataFolders provides and looks for the one line naming the time-out.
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
