#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "command_fixture.h"
#include "integrations/secret_keys.h"

namespace orvane {
namespace {

using testing::CommandFixture;
using testing::Json;

using Key = testing::FakeCredentialStore::Key;

// The replies of calls sent back to back, in the order they arrive, each
// with the number of its call.
class Arrivals {
 public:
  ReplyFn for_call(int number) {
    return [this, number](CommandResult result) {
      std::lock_guard guard(lock_);
      arrived_.emplace_back(number, std::move(result));
      changed_.notify_all();
    };
  }
  bool wait_for(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock held(lock_);
    return changed_.wait_for(held, limit, [&] { return arrived_.size() >= count; });
  }
  std::vector<std::pair<int, CommandResult>> arrived() {
    std::lock_guard guard(lock_);
    return arrived_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::pair<int, CommandResult>> arrived_;
};

// What a reply says, as one text: the value's JSON, or the error's text.
std::string said(const CommandResult& result) {
  return result ? result->dump() : "error: " + result.error();
}

class KeyLane : public CommandFixture {
 protected:
  void send(const std::string& name, Json args) {
    const int number = sent_++;
    dispatch_command(builtin_command_table(), context, CommandCall{"island", name, std::move(args)},
                     arrivals.for_call(number));
  }
  // The replies once all sent calls answered, in their order of arrival;
  // a reply out of the calls' order fails the test.
  std::vector<std::string> replies() {
    EXPECT_TRUE(arrivals.wait_for(static_cast<std::size_t>(sent_))) << "not every call answered";
    std::vector<std::string> texts;
    int expected = 0;
    for (const auto& [number, result] : arrivals.arrived()) {
      EXPECT_EQ(number, expected++) << "a reply overtook an earlier call";
      texts.push_back(said(result));
    }
    return texts;
  }

  Arrivals arrivals;
  int sent_ = 0;
};

// The page's pattern, 50 times back to back on a slow keyring: every answer
// in order, a read after a write sees it, and of two writes the later stays.
TEST_F(KeyLane, BackToBackCallsRunOneAfterAnotherInTheirOrder) {
  credentials.delay = std::chrono::milliseconds(1);
  for (int round = 0; round < 50; ++round) {
    send("secret_set", {{"key", "github-token"}, {"value", "ghp_" + std::to_string(round)}});
    send("secret_present", {{"key", "github-token"}});
    send("secret_clear", {{"key", "github-token"}});
    send("secret_present", {{"key", "github-token"}});
  }
  send("secret_set", {{"key", "vercel-token"}, {"value", "first"}});
  send("secret_set", {{"key", "vercel-token"}, {"value", "second"}});
  const std::vector<std::string> got = replies();
  ASSERT_EQ(got.size(), 202U);
  for (std::size_t i = 0; i < 200; i += 4) {
    EXPECT_EQ(std::vector<std::string>(got.begin() + i, got.begin() + i + 4),
              (std::vector<std::string>{"null", "true", "null", "false"}))
        << "round " << i / 4;
  }
  EXPECT_EQ(credentials.items.at(Key(SECRET_SERVICE, "vercel-token")), "second");
  EXPECT_EQ(credentials.most_at_once.load(), 1) << "two key commands ran at once";
}

// A keyring that hangs holds the key lane only: the main thread, the files'
// lane and the runtime keep answering meanwhile, and the calls behind it
// answer in their order once it answers.
TEST_F(KeyLane, AHangingKeyringHoldsNothingButTheLane) {
  std::promise<void> answer;
  credentials.gate = answer.get_future().share();
  send("secret_present", {{"key", "github-token"}});
  send("secret_set", {{"key", "github-token"}, {"value", "ghp_1"}});
  send("secret_present", {{"key", "github-token"}});
  send("open_n8n", Json::object());
  EXPECT_EQ(call("donate_url").value(), Json("https://orvane.app/donate"));
  EXPECT_FALSE(call("ingest_file", {{"path", (folders.root.path() / "missing").string()}}));
  EXPECT_TRUE(arrivals.arrived().empty());
  answer.set_value();
  EXPECT_EQ(replies(), (std::vector<std::string>{"false", "null", "true", "null"}));
}

// A keyring that never answers: each call gives the store's time-out, as
// its text where the command fails and as "no key" where it never fails.
TEST_F(KeyLane, AKeyringThatNeverAnswersGivesItsTimeOut) {
  credentials.stalled = true;
  send("secret_set", {{"key", "github-token"}, {"value", "ghp_1"}});
  send("secret_present", {{"key", "github-token"}});
  send("secret_clear", {{"key", "github-token"}});
  send("open_n8n", Json::object());
  EXPECT_EQ(replies(), (std::vector<std::string>{"error: no answer in time", "false",
                                                 "error: no answer in time", "null"}));
  EXPECT_TRUE(launcher.links().empty());
}

// A call that fails, or whose store call throws, in the middle: it gets its
// one reply and the calls after it still run, in order.
TEST_F(KeyLane, AFailureInTheMiddleLeavesTheRestInOrder) {
  send("secret_set", {{"key", "stripe-api-key"}, {"value", "sk_1"}});
  credentials.fail_writes.insert("github-token");
  send("secret_set", {{"key", "github-token"}, {"value", "ghp_1"}});
  send("secret_set", {{"key", "Stripe-Api-Key"}, {"value", "x"}});
  send("secret_present", {{"key", "stripe-api-key"}});
  EXPECT_EQ(replies(), (std::vector<std::string>{"null", "error: write refused",
                                                 "error: unknown key Stripe-Api-Key", "true"}));
  credentials.throw_on_read = true;
  send("secret_present", {{"key", "stripe-api-key"}});
  ASSERT_TRUE(arrivals.wait_for(5));
  credentials.throw_on_read = false;
  send("secret_present", {{"key", "stripe-api-key"}});
  const std::vector<std::string> got = replies();
  ASSERT_EQ(got.size(), 6U);
  EXPECT_EQ(got[4], "error: the store broke down");
  EXPECT_EQ(got[5], "true");
}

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
