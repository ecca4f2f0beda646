#include <gtest/gtest.h>

#include "command_fixture.h"
#include "integrations/secret_keys.h"

namespace orvane {
namespace {

using testing::CommandFixture;
using testing::Json;

using Key = testing::FakeCredentialStore::Key;

TEST_F(CommandFixture, SecretCommands) {
  EXPECT_EQ(call("secret_present", {{"key", "github-token"}}).value(), Json(false));
  EXPECT_EQ(call("secret_set", {{"key", "github-token"}, {"value", "ghp_1"}}).value(),
            Json(nullptr));
  EXPECT_EQ(credentials.items.at(Key(SECRET_SERVICE, "github-token")), "ghp_1");
  EXPECT_EQ(call("secret_present", {{"key", "github-token"}}).value(), Json(true));
  // An empty value deletes, also when nothing is stored.
  EXPECT_EQ(call("secret_set", {{"key", "github-token"}, {"value", ""}}).value(), Json(nullptr));
  EXPECT_EQ(call("secret_set", {{"key", "github-token"}, {"value", ""}}).value(), Json(nullptr));
  EXPECT_TRUE(credentials.items.empty());
  EXPECT_EQ(call("secret_present", {{"key", "not-a-key"}}).value(), Json(false));
  EXPECT_EQ(call("secret_set", {{"key", "Github-Token"}, {"value", "x"}}).error(),
            "unknown key Github-Token");
  EXPECT_EQ(call("secret_clear", {{"key", "nope"}}).error(), "unknown key nope");
  EXPECT_EQ(call("secret_clear", {{"key", "vercel-token"}}).value(), Json(nullptr));
  credentials.fail_writes.insert("stripe-api-key");
  EXPECT_EQ(call("secret_set", {{"key", "stripe-api-key"}, {"value", "sk"}}).error(),
            "write refused");
  credentials.fail_removes = true;
  EXPECT_EQ(call("secret_clear", {{"key", "vercel-token"}}).error(), "delete refused");
}

TEST_F(CommandFixture, OpenN8nOpensOnlyAStoredWebAddress) {
  call("open_n8n");
  credentials.items[Key(SECRET_SERVICE, "n8n-url")] = "javascript:alert(1)";
  call("open_n8n");
  EXPECT_TRUE(launcher.links().empty());
  credentials.items[Key(SECRET_SERVICE, "n8n-url")] = "https://n8n.example.com";
  EXPECT_EQ(call("open_n8n").value(), Json(nullptr));
  EXPECT_EQ(launcher.links(), std::vector<std::string>{"https://n8n.example.com"});
}

}  // namespace
}  // namespace orvane
