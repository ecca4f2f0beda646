/*
 * Checks the single-instance hand-over line: one compact JSON object with args, cwd and an
 * optional tray field, followed by a line feed.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shell/instance_claim.h"

namespace orvane {
namespace {

TEST(HandOverMessage, OneCompactJsonObjectEndedByALineFeed) {
  // Keys come out in alphabetical order with no spaces, and the tray value stands apart from the
  // raw arguments.
  const std::string message = hand_over_message("open", {"--tray", "open"}, "/home/me");
  EXPECT_EQ(message, R"({"args":["--tray","open"],"cwd":"/home/me","tray":"open"})"
                     "\n");
  // With no tray value, the key is left out instead of being written as null.
  EXPECT_EQ(hand_over_message(std::nullopt, {}, "/"), R"({"args":[],"cwd":"/"})"
                                                      "\n");
}

TEST(HandOverMessage, BytesThatAreNoUtf8StillMakeAMessage) {
  const std::string message = hand_over_message(std::nullopt, {"bad \xff byte"}, "/tmp/\xc3");
  ASSERT_EQ(message.back(), '\n');
  const auto parsed = nlohmann::json::parse(message);
  // The invalid byte 0xff becomes U+FFFD (bytes ef bf bd), so the message still parses as JSON.
  // The lone 0xc3 in cwd must not stop the message either.
  EXPECT_EQ(parsed["args"][0], "bad \xef\xbf\xbd byte");
  EXPECT_FALSE(parsed.contains("tray"));
}

}  // namespace
}  // namespace orvane
