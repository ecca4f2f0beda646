/*
 * Runs SecretServiceStore against a live keyring through the read_secret, store_secret and
 * clear_secret helpers, and through the store's own read, write, remove and read_many. It also
 * works with items made by the secret-tool command. Each test names its keys and removes what it
 * added, because every test shares the one keyring session.
 */
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "integrations/secret_keys.h"
#include "platform/linux/credential_store_linux.h"

namespace orvane {
namespace {

// Runs against the real Secret Service of the private keyring session that
// with-keyring.sh starts.
TEST(SecretServiceStore, StoreReadOverwriteDelete) {
  SecretServiceStore store;
  // The key must be absent at the start, so the test relies on no earlier run having left it
  // behind.
  EXPECT_FALSE(read_secret(store, "github-token"));
  // Leading and trailing spaces, Hangul and an emoji check that the value comes back byte for
  // byte, with no trimming and no loss of UTF-8.
  ASSERT_TRUE(store_secret(store, "github-token", " ghp 한글 😀 ")) << "is a keyring running?";
  EXPECT_EQ(read_secret(store, "github-token"), " ghp 한글 😀 ");
  ASSERT_TRUE(store_secret(store, "github-token", "second"));
  EXPECT_EQ(read_secret(store, "github-token"), "second");
  ASSERT_TRUE(clear_secret(store, "github-token"));
  EXPECT_FALSE(read_secret(store, "github-token"));
  // Clearing a key that is already gone still counts as success.
  EXPECT_TRUE(clear_secret(store, "github-token"));
  EXPECT_TRUE(store_secret(store, "github-token", ""));
}

TEST(SecretServiceStore, KeepsEveryByteOfAValue) {
  SecretServiceStore store;
  // The length-taking constructor keeps the embedded NUL bytes: 7 bytes with a NUL in the middle,
  // and 2 bytes that start with a NUL.
  for (const std::string& value : {std::string("abc\0def", 7), std::string("\0x", 2)}) {
    ASSERT_TRUE(store_secret(store, "stripe-api-key", value));
    EXPECT_EQ(read_secret(store, "stripe-api-key"), value) << value.size();
  }
  ASSERT_TRUE(clear_secret(store, "stripe-api-key"));
}

TEST(SecretServiceStore, FindsAnItemAnotherToolMade) {
  // The item is made by secret-tool with the attributes service=com.orvane.desktop and
  // username=vercel-token, so the store has to find items by those attributes alone.
  ASSERT_EQ(std::system("printf 'from-cli' | secret-tool store --label=other "
                        "service com.orvane.desktop username vercel-token"),
            0);
  SecretServiceStore store;
  EXPECT_EQ(read_secret(store, "vercel-token"), "from-cli");
  ASSERT_TRUE(store_secret(store, "vercel-token", "replaced"));
  // Looking the item up again through secret-tool shows that store_secret replaced the existing
  // item instead of adding a second one that hides it.
  FILE* lookup = popen("secret-tool lookup service com.orvane.desktop username vercel-token", "r");
  ASSERT_NE(lookup, nullptr);
  char buffer[64] = {};
  const size_t got = fread(buffer, 1, sizeof buffer - 1, lookup);
  pclose(lookup);
  EXPECT_EQ(std::string(buffer, got), "replaced");
}

TEST(SecretServiceStore, MigratesFormerKeysInTheRealStore) {
  SecretServiceStore store;
  ASSERT_TRUE(store.write(FORMER_SECRET_SERVICE, "notion-api-key", "old-notion"));
  migrate_secrets(store);
  EXPECT_EQ(read_secret(store, "notion-api-key"), "old-notion");
  // After the move, the old entry is gone, not merely copied.
  EXPECT_EQ(store.read(FORMER_SECRET_SERVICE, "notion-api-key").error().kind,
            CredentialError::Kind::NoEntry);
}

TEST(SecretServiceStore, FindsNoFormerKeysWhereNoneAreStored) {
  SecretServiceStore store;
  ASSERT_TRUE(store.write(SECRET_SERVICE, "vercel-token", "current"));
  // With nothing stored under the former service, read_many succeeds with an empty map instead of
  // an error.
  const auto found = store.read_many(FORMER_SECRET_SERVICE, SECRET_KEYS, CREDENTIAL_WAIT);
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_TRUE(found->empty());
  (void)store.remove(SECRET_SERVICE, "vercel-token");
}

TEST(SecretServiceStore, ReadsTheKeysOfOneServiceInOneSearch) {
  SecretServiceStore store;
  ASSERT_TRUE(store.write(FORMER_SECRET_SERVICE, "github-token", "old-gh"));
  ASSERT_TRUE(store.write(FORMER_SECRET_SERVICE, "not-a-key", "x"));
  ASSERT_TRUE(store.write(SECRET_SERVICE, "vercel-token", "current"));
  // secret-tool stores this item under com.varla.desktop, and read_many of FORMER_SECRET_SERVICE
  // is expected to find it. That ties the former service to that attribute value.
  ASSERT_EQ(std::system("printf 'from-cli' | secret-tool store --label=other "
                        "service com.varla.desktop username stripe-api-key"),
            0);
  // Only keys listed in SECRET_KEYS come back: not-a-key is left out, and so is the item under the
  // current SECRET_SERVICE.
  const auto found = store.read_many(FORMER_SECRET_SERVICE, SECRET_KEYS, CREDENTIAL_WAIT);
  ASSERT_TRUE(found) << found.error().message;
  const std::map<std::string, std::string> expected{{"github-token", "old-gh"},
                                                    {"stripe-api-key", "from-cli"}};
  EXPECT_EQ(*found, expected);
  for (const auto user : {"github-token", "not-a-key", "stripe-api-key"})
    (void)store.remove(FORMER_SECRET_SERVICE, user);
  (void)store.remove(SECRET_SERVICE, "vercel-token");
}

}  // namespace
}  // namespace orvane
