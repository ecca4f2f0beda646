#include "core/desktop/launch_args.h"

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/desktop/tray_menu.h"

namespace orvane {
namespace {

TEST(LaunchArgs, TrayItemsAndErrors) {
  using Args = std::vector<std::string>;
  const auto unknown = [](const std::string& quoted) {
    return "unknown tray item: " + quoted + " (open, setup, settings, pause or quit)";
  };
  const struct {
    const char* name;
    Args args;
    std::optional<std::string> item;
    std::optional<std::string> error;
  } cases[] = {
      {"no arguments", {}, std::nullopt, std::nullopt},
      {"other arguments are ignored", {"--verbose", "x"}, std::nullopt, std::nullopt},
      {"open", {"--tray", "open"}, "open", std::nullopt},
      {"setup", {"--tray", "setup"}, "setup", std::nullopt},
      {"settings", {"--tray", "settings"}, "settings", std::nullopt},
      {"pause", {"--tray", "pause"}, "pause", std::nullopt},
      {"quit after others", {"x", "--tray", "quit"}, "quit", std::nullopt},
      {"joined with =", {"--tray=quit"}, "quit", std::nullopt},
      {"joined, after a separate one", {"--tray", "open", "--tray=pause"}, "pause", std::nullopt},
      {"unknown", {"--tray", "fly"}, std::nullopt, unknown("\"fly\"")},
      {"unknown, joined", {"--tray=fly"}, std::nullopt, unknown("\"fly\"")},
      {"empty, joined", {"--tray="}, std::nullopt, unknown("\"\"")},
      {"a tray item without a menu entry",
       {"--tray", "donate"},
       std::nullopt,
       unknown("\"donate\"")},
      {"case matters", {"--tray", "Quit"}, std::nullopt, unknown("\"Quit\"")},
      {"missing",
       {"--tray"},
       std::nullopt,
       "--tray needs a tray item: open, setup, settings, pause or quit"},
      // The id is the user's bytes: nothing in it reaches the terminal raw.
      {"escape sequences and BEL",
       {"--tray", "\x1b]0;owned\x07\x1b[2J"},
       std::nullopt,
       unknown(R"("\x1b]0;owned\x07\x1b[2J")")},
      {"CR, LF and tab", {"--tray", "a\rb\nc\td"}, std::nullopt, unknown(R"("a\rb\nc\td")")},
      {"quote and backslash", {"--tray", "a\"b\\c"}, std::nullopt, unknown(R"("a\"b\\c")")},
      {"DEL and a C1 control",
       {"--tray", "a\x7f\xc2\x9b"},
       std::nullopt,
       unknown(R"("a\x7f\u009b")")},
      {"invalid UTF-8, valid kept",
       {"--tray", "\xff\xe2\x80한"},
       std::nullopt,
       unknown(R"("\xff\xe2\x80한")")},
      {"long: cut after 32 characters",
       {"--tray", std::string(100000, 'a')},
       std::nullopt,
       unknown("\"" + std::string(32, 'a') + "\"…")},
      {"exactly 32 characters: whole",
       {"--tray", std::string(32, 'b')},
       std::nullopt,
       unknown("\"" + std::string(32, 'b') + "\"")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse_launch_args(c.args);
    if (c.error) {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error(), *c.error);
      EXPECT_EQ(parsed.error().find('\n'), std::string::npos);
      EXPECT_LT(parsed.error().size(), 300u);
    } else {
      ASSERT_TRUE(parsed) << parsed.error();
      EXPECT_EQ(parsed->tray_item, c.item);
      EXPECT_EQ(ends_when_alone(*parsed), c.item == "quit");
      EXPECT_FALSE(parsed->hand_over_only);
    }
  }
}

TEST(LaunchArgs, HandOverOnlyEndsAloneWithOneAndAPlainStartSaysItHandedOver) {
  const struct {
    std::vector<std::string> args;
    bool hand_over_only;
    bool ends_alone;
    int alone_code;
    bool notice;
  } cases[] = {
      {{}, false, false, 0, true},
      {{"--hand-over"}, true, true, 1, true},
      {{"--hand-over", "--tray", "open"}, true, true, 1, false},
      {{"--tray", "quit"}, false, true, 0, false},
      {{"--tray", "pause"}, false, false, 0, false},
      {{"--hand-over=yes"}, false, false, 0, true},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_launch_args(c.args);
    ASSERT_TRUE(parsed);
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(parsed->hand_over_only, c.hand_over_only);
    EXPECT_EQ(ends_when_alone(*parsed), c.ends_alone);
    if (c.ends_alone) {
      EXPECT_EQ(exit_code_when_alone(*parsed), c.alone_code);
    }
    EXPECT_EQ(hand_over_notice(*parsed).has_value(), c.notice);
  }
  EXPECT_EQ(hand_over_notice({}), "Orvane is already running: this start handed over to it.");
}

TEST(LaunchArgs, XWaylandOnlyOnWaylandWithoutAChosenPlatform) {
  using Text = std::optional<std::string>;
  const struct {
    Text wayland;
    Text platform;
    bool expected;
  } cases[] = {
      {"wayland-0", std::nullopt, true},   {"wayland-0", "", true},
      {"wayland-0", "wayland", false},     {"wayland-0", "xcb", false},
      {std::nullopt, std::nullopt, false}, {"", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wants_xwayland(c.wayland, c.platform), c.expected)
        << c.wayland.value_or("(unset)") << " " << c.platform.value_or("(unset)");
  }
}

// The installed menu entry's actions are the tray's items, by id and text.
TEST(LaunchArgs, TheMenuEntryOffersEachTrayItemWithTheTraysText) {
  std::ifstream file(std::string(ORVANE_TEST_DATA) + "/../../src/app/orvane.desktop");
  ASSERT_TRUE(file);
  std::map<std::string, std::map<std::string, std::string>> groups;
  std::string line, group;
  while (std::getline(file, line)) {
    if (line.starts_with("[")) {
      group = line;
    } else if (const auto equals = line.find('='); equals != std::string::npos) {
      groups[group][line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  std::map<std::string, std::string> tray_texts;
  for (const auto& entry : build_tray_menu(std::nullopt)) tray_texts[entry.id] = entry.label;
  std::string actions;
  for (const std::string_view id : LAUNCH_TRAY_ITEMS) {
    SCOPED_TRACE(std::string(id));
    actions += std::string(id) + ";";
    const auto& action = groups["[Desktop Action " + std::string(id) + "]"];
    EXPECT_EQ(action.at("Name"), tray_texts.at(std::string(id)));
    EXPECT_EQ(action.at("Exec"), "orvane --tray " + std::string(id));
  }
  EXPECT_EQ(groups["[Desktop Entry]"]["Actions"], actions);
}

}  // namespace
}  // namespace orvane
