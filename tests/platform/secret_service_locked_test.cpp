#include <chrono>

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "integrations/secret_keys.h"
#include "platform/linux/credential_store_linux.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Locks the default collection; locking asks nothing of the user.
bool lock_default_collection() {
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  if (service == nullptr) return false;
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
  bool locked = false;
  if (collection != nullptr) {
    GList only{collection, nullptr, nullptr};
    locked = secret_service_lock_sync(service, &only, nullptr, nullptr, nullptr) == 1;
    g_object_unref(collection);
  }
  g_object_unref(service);
  return locked;
}

// With the keyring of the private session locked, the store asks for the
// unlock without waiting on the answer: every call returns at once, a read as
// a missing value and a change with the store's error.
TEST(SecretServiceStore, ALockedKeyringAnswersAtOnce) {
  SecretServiceStore store;
  ASSERT_TRUE(store_secret(store, "github-token", "kept")) << "is a keyring running?";
  ASSERT_TRUE(lock_default_collection());

  const auto timed = [](auto call) {
    const auto start = std::chrono::steady_clock::now();
    auto result = call();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    return result;
  };
  EXPECT_EQ(timed([&] { return read_secret(store, "github-token"); }), std::nullopt);
  const auto stored = timed([&] { return store_secret(store, "github-token", "new"); });
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), "Secret Service: the keyring is locked");
  const auto cleared = timed([&] { return clear_secret(store, "github-token"); });
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error(), "Secret Service: the keyring is locked");
  // Asked again while the first unlock request is still open.
  EXPECT_EQ(timed([&] { return read_secret(store, "github-token"); }), std::nullopt);
}

}  // namespace
}  // namespace orvane
