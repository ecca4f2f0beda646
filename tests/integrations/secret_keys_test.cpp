#include "integrations/secret_keys.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "fakes/fake_credential_store.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

using testing::FakeCredentialStore;
using Key = FakeCredentialStore::Key;

const Key CURRENT_GITHUB{"com.orvane.desktop", "github-token"};
const Key FORMER_GITHUB{"com.varla.desktop", "github-token"};

TEST(SecretKeys, OnlyTheEightNamesExactly) {
  FakeCredentialStore store;
  for (const auto key : SECRET_KEYS) EXPECT_TRUE(secret_entry(store, key)) << key;
  for (const char* key : {"GITHUB-TOKEN", "github-token ", "", "github", "n8n-url\n"}) {
    EXPECT_FALSE(secret_entry(store, key));
    EXPECT_EQ(store_secret(store, key, "x").error(), std::string("unknown key ") + key);
    EXPECT_EQ(clear_secret(store, key).error(), std::string("unknown key ") + key);
    EXPECT_FALSE(read_secret(store, key));
  }
  EXPECT_EQ(store.reads + store.writes + store.removes, 0);
}

TEST(SecretKeys, StoreReadAndClear) {
  FakeCredentialStore store;
  ASSERT_TRUE(store_secret(store, "github-token", "  ghp_x  "));
  EXPECT_EQ(store.items.at(CURRENT_GITHUB), "  ghp_x  ");
  EXPECT_EQ(read_secret(store, "github-token"), "  ghp_x  ");
  ASSERT_TRUE(clear_secret(store, "github-token"));
  EXPECT_FALSE(read_secret(store, "github-token"));
  EXPECT_TRUE(clear_secret(store, "github-token"));  // nothing stored: success
  EXPECT_TRUE(store_secret(store, "github-token", ""));
  EXPECT_TRUE(store.items.empty());
}

TEST(SecretKeys, AnEmptyStoredTextCountsAsAbsent) {
  FakeCredentialStore store;
  store.items[CURRENT_GITHUB] = "";
  EXPECT_FALSE(read_secret(store, "github-token"));
}

TEST(SecretKeys, StoreFailuresReachTheCaller) {
  FakeCredentialStore store;
  store.fail_writes.insert("vercel-token");
  EXPECT_EQ(store_secret(store, "vercel-token", "v").error(), "write refused");
  store.fail_removes = true;
  EXPECT_EQ(clear_secret(store, "vercel-token").error(), "delete refused");
  // An empty value must not claim the key is gone when the delete failed.
  EXPECT_EQ(store_secret(store, "vercel-token", "").error(), "delete refused");
  store.fail_reads = true;
  EXPECT_FALSE(read_secret(store, "vercel-token"));
}

TEST(SecretKeys, TheUtf16LengthLimit) {
  FakeCredentialStore store;
  ASSERT_TRUE(store_secret(store, "stripe-api-key", "old"));
  EXPECT_TRUE(store_secret(store, "stripe-api-key", std::string(1280, 'a')));
  const auto refused = store_secret(store, "stripe-api-key", std::string(1281, 'a'));
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("2560"), std::string::npos);
  EXPECT_EQ(store.items.at({"com.orvane.desktop", "stripe-api-key"}), std::string(1280, 'a'));
  // Four-byte characters are two UTF-16 units; three-byte ones are one.
  std::string emoji;
  for (int i = 0; i < 640; ++i) emoji += "😀";
  EXPECT_TRUE(store_secret(store, "stripe-api-key", emoji));
  EXPECT_FALSE(store_secret(store, "stripe-api-key", emoji + "a"));
  std::string hangul;
  for (int i = 0; i < 1280; ++i) hangul += "한";
  EXPECT_TRUE(store_secret(store, "stripe-api-key", hangul));
  EXPECT_FALSE(store_secret(store, "stripe-api-key", hangul + "a"));
}

TEST(SecretKeys, NoSecretInAnyErrorText) {
  FakeCredentialStore store;
  store.fail_writes.insert("notion-api-key");
  const auto result = store_secret(store, "notion-api-key", "secret_value_123");
  EXPECT_EQ(result.error().find("secret_value_123"), std::string::npos);
}

class SecretMigration : public ::testing::Test {
 protected:
  testing::DataFolders folders;
  FakeCredentialStore store;
  std::string log() const { return testing::read_file(folders.local() / "Orvane" / "orvane.log"); }
};

TEST_F(SecretMigration, MovesKeepsAndCounts) {
  store.items[FORMER_GITHUB] = "old-gh";
  store.items[CURRENT_GITHUB] = "new-gh";
  store.items[{"com.varla.desktop", "n8n-url"}] = "https://n8n.example";
  store.items[{"com.varla.desktop", "resend-api-key"}] = "";
  migrate_secrets(store);
  EXPECT_EQ(store.items.at(CURRENT_GITHUB), "new-gh");
  EXPECT_FALSE(store.items.contains(FORMER_GITHUB));
  EXPECT_EQ(store.items.at({"com.orvane.desktop", "n8n-url"}), "https://n8n.example");
  EXPECT_FALSE(store.items.contains({"com.varla.desktop", "resend-api-key"}));
  EXPECT_FALSE(store.items.contains({"com.orvane.desktop", "resend-api-key"}));
  EXPECT_NE(log().find(" moved 3 key(s) to the new keychain entry\n"), std::string::npos);
}

TEST_F(SecretMigration, AFailedCopyKeepsTheOldEntryUncounted) {
  store.items[{"com.varla.desktop", "vercel-token"}] = "v";
  store.fail_writes.insert("vercel-token");
  migrate_secrets(store);
  EXPECT_EQ(store.items.at({"com.varla.desktop", "vercel-token"}), "v");
  EXPECT_EQ(log(), "");
}

TEST_F(SecretMigration, NothingToMoveLogsNothingAfterOneSearch) {
  migrate_secrets(store);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(store.searches, 1);
  EXPECT_EQ(store.reads, 0);
}

TEST_F(SecretMigration, AStoreThatNeverAnswersCountsAsNoFormerKeys) {
  store.items[FORMER_GITHUB] = "old-gh";
  store.stalled = true;
  migrate_secrets(store);
  EXPECT_EQ(store.items.at(FORMER_GITHUB), "old-gh");
  EXPECT_EQ(store.reads + store.writes + store.removes, 0);
  const std::string lines = log();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_NE(lines.find(" former keys not looked for: "), std::string::npos) << lines;
}

TEST_F(SecretMigration, AFailingStoreMovesNothingSilently) {
  store.items[FORMER_GITHUB] = "old-gh";
  store.fail_reads = true;
  migrate_secrets(store);
  EXPECT_EQ(store.items.at(FORMER_GITHUB), "old-gh");
  EXPECT_EQ(log(), "");
}

TEST_F(SecretMigration, StartUpMovesSettingsAndKeysThenLoads) {
  testing::write_file(folders.local() / "VARLA" / "settings.json",
                      R"([false, 0.5, 10, 200, [], "cursor", true])");
  store.items[{"com.varla.desktop", "calcom-api-key"}] = "cal";
  const StartState state = prepare_start(store);
  EXPECT_FALSE(state.settings.soundEnabled);
  EXPECT_EQ(state.settings.screen, "cursor");
  EXPECT_TRUE(state.island->collapsed);
  EXPECT_FALSE(state.island->active);
  EXPECT_EQ(read_secret(store, "calcom-api-key"), "cal");
  EXPECT_NE(log().find("moved settings from "), std::string::npos);
  EXPECT_NE(log().find("moved 1 key(s) to the new keychain entry"), std::string::npos);
}

}  // namespace
}  // namespace orvane
