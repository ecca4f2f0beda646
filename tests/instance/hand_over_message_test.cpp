#include "instance/hand_over_message.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orvane {
namespace {

TEST(HandOverMessage, OneCompactJsonObjectEndedByALineFeed) {
  const std::string message = hand_over_message("open", {"--tray", "open"}, "/home/me");
  EXPECT_EQ(message, R"({"args":["--tray","open"],"cwd":"/home/me","tray":"open"})"
                     "\n");
  EXPECT_EQ(hand_over_message(std::nullopt, {}, "/"), R"({"args":[],"cwd":"/"})"
                                                      "\n");
}

TEST(HandOverMessage, BytesThatAreNoUtf8StillMakeAMessage) {
  const std::string message = hand_over_message(std::nullopt, {"bad \xff byte"}, "/tmp/\xc3");
  ASSERT_EQ(message.back(), '\n');
  const auto parsed = nlohmann::json::parse(message);
  EXPECT_EQ(parsed["args"][0], "bad \xef\xbf\xbd byte");
  EXPECT_FALSE(parsed.contains("tray"));
}

// What the writer makes, the reader takes back: the running instance reads
// the bytes before the line feed.
TEST(HandOverMessage, TheReaderTakesTheWritersTrayItem) {
  const std::optional<std::string> items[] = {"open", "quit", "", "캡처 \"열기\"\\", std::nullopt};
  for (const auto& item : items) {
    std::string message = hand_over_message(item, {"--tray", "x", "bad \xff"}, "/tmp/\xc3");
    ASSERT_EQ(message.back(), '\n');
    message.pop_back();
    const auto read = read_hand_over_message(message);
    ASSERT_TRUE(read) << message;
    EXPECT_EQ(read->tray_item, item) << message;
  }
}

TEST(HandOverMessage, TheReaderRefusesWhatIsNoJsonObject) {
  struct Case {
    std::string_view message;
    bool object;
    std::optional<std::string> tray_item;
  };
  const Case cases[] = {
      {"", false, std::nullopt},
      {"open", false, std::nullopt},
      {R"(["open"])", false, std::nullopt},
      {R"("open")", false, std::nullopt},
      {R"({"tray":"open")", false, std::nullopt},
      {R"({"tray":"open"} {})", false, std::nullopt},
      {"{\"tray\":\"\xff\"}", false, std::nullopt},
      {R"({})", true, std::nullopt},
      {R"({"tray":7})", true, std::nullopt},
      {R"({"tray":null,"args":[]})", true, std::nullopt},
      {R"( {"cwd":"/","tray":"settings"} )", true, "settings"},
  };
  for (const Case& test : cases) {
    const auto read = read_hand_over_message(test.message);
    ASSERT_EQ(read.has_value(), test.object) << test.message;
    if (read) {
      EXPECT_EQ(read->tray_item, test.tray_item) << test.message;
    }
  }
}

}  // namespace
}  // namespace orvane
