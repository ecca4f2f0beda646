#include "core/desktop/tray_menu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/fake_shell.h"

namespace orvane {
namespace {

using testing::FakeShell;

TEST(TrayMenu, EntriesInDisplayOrder) {
  struct Case {
    std::optional<std::string> version;
    std::vector<TrayMenuEntry> expected;
  };
  const auto sep = TrayMenuEntry::separator();
  const auto item = TrayMenuEntry::item;
  const Case cases[] = {
      {std::nullopt,
       {item("open", "Open Orvane"), sep, item("setup", "AI 연결 설정…"),
        item("settings", "Settings…"), item("donate", "Orvane 후원하기…"), item("pause", "Pause"),
        sep, item("quit", "Quit")}},
      {"1.0.3",
       {item("open", "Open Orvane"), item("update", "새 버전 1.0.3 받기…"), sep,
        item("setup", "AI 연결 설정…"), item("settings", "Settings…"),
        item("donate", "Orvane 후원하기…"), item("pause", "Pause"), sep, item("quit", "Quit")}},
  };
  for (const Case& c : cases) EXPECT_EQ(build_tray_menu(c.version), c.expected);
}

struct RecordingLauncher : Launcher {
  std::vector<std::string> links;
  void open_link(std::string_view link) override { links.emplace_back(link); }
  Status open_console(const ConsoleCommand&) override { return ok(); }
};

TEST(TrayMenu, ClicksReachTheirActions) {
  FakeShell shell;
  shell.windows["settings"];
  shell.windows["setup"];
  RecordingLauncher launcher;
  int downloads = 0;
  const TrayActions actions{[&] { ++downloads; }};

  on_tray_menu(shell, launcher, actions, "settings");
  EXPECT_TRUE(shell.windows["settings"].visible);
  EXPECT_TRUE(shell.windows["settings"].focused);
  on_tray_menu(shell, launcher, actions, "setup");
  EXPECT_TRUE(shell.windows["setup"].visible);
  on_tray_menu(shell, launcher, actions, "donate");
  EXPECT_EQ(launcher.links, std::vector<std::string>{"https://orvane.app/donate"});
  on_tray_menu(shell, launcher, actions, "update");
  EXPECT_EQ(downloads, 1);
  on_tray_menu(shell, launcher, actions, "open");
  on_tray_menu(shell, launcher, actions, "pause");
  const auto trays = shell.events_named("tray");
  ASSERT_EQ(trays.size(), 2u);
  EXPECT_EQ(trays[0].target, EventTarget::window("island"));
  EXPECT_EQ(trays[0].payload, "\"open\"");
  EXPECT_EQ(trays[1].payload, "\"pause\"");
  EXPECT_FALSE(shell.exit_code);
  on_tray_menu(shell, launcher, actions, "quit");
  EXPECT_EQ(shell.exit_code, 0);
}

}  // namespace
}  // namespace orvane
