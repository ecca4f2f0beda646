/*
 * Checks that chat_reset answers null and leaves no stored session for either provider that had
 * one.
 */
#include <gtest/gtest.h>

#include "command_fixture.h"

namespace orvane {
namespace {

using testing::CommandFixture;
using testing::Json;

TEST_F(CommandFixture, ChatResetForgetsEverySession) {
  chat.remember(Provider::Claude, "s1");
  chat.remember(Provider::Copilot, "s2");
  EXPECT_EQ(call("chat_reset").value(), Json(nullptr));
  EXPECT_FALSE(chat.session(Provider::Claude));
  EXPECT_FALSE(chat.session(Provider::Copilot));
}

}  // namespace
}  // namespace orvane
