#include "commands/shell_commands.h"

#include <future>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "command_fixture.h"
#include "core/desktop/links.h"
#include "core/island/island_shape.h"
#include "core/island/placement.h"
#include "core/text/json_text.h"

namespace orvane {
namespace {

using testing::CommandFixture;
using testing::FakeHttp;
using testing::Json;
using testing::read_file;
using testing::write_file;

Json settings_json(const Settings& s) { return Json::parse(settings_to_compact(s)); }

class SaveSettings : public CommandFixture {
 protected:
  std::filesystem::path file() const { return folders.roaming() / "Orvane" / "settings.json"; }
  std::vector<std::string> island_calls() {
    std::vector<std::string> found;
    for (const auto& c : shell.calls) {
      if (c.starts_with("island set_size") || c.starts_with("island set_position"))
        found.push_back(c);
    }
    return found;
  }
};

TEST_F(SaveSettings, UnchangedRecordWritesAndAnnouncesButNeitherMovesNorTouchesAutostart) {
  ASSERT_EQ(call("save_settings", {{"settings", settings_json(default_settings())}}).value(),
            Json(nullptr));
  EXPECT_EQ(read_file(file()), settings_to_pretty(default_settings()));
  const auto events = shell.events_named("settings-changed");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, settings_to_compact(default_settings()));
  EXPECT_EQ(events[0].target, EventTarget::all_windows());
  EXPECT_TRUE(autostart.calls.empty());
  EXPECT_TRUE(island_calls().empty());
}

TEST_F(SaveSettings, AutostartChangesOnlyWhenTheSettingFlips) {
  Settings on = default_settings();
  on.autostart = true;
  call("save_settings", {{"settings", settings_json(on)}});
  call("save_settings", {{"settings", settings_json(on)}});
  EXPECT_EQ(autostart.calls, std::vector<std::string>{"enable"});
  on.autostart = false;
  autostart.fail = true;
  EXPECT_TRUE(call("save_settings", {{"settings", settings_json(on)}}).has_value());
  EXPECT_EQ(autostart.calls, (std::vector<std::string>{"enable", "disable"}));
  EXPECT_NE(log_text().find("autostart: disable refused\n"), std::string::npos);
  EXPECT_FALSE(shared.settings_copy().autostart);
}

TEST_F(SaveSettings, ANewScreenPlacesTheCollapsedStripUnderThePointer) {
  shell.display_list.push_back(Display{std::nullopt, 1920, 0, 2560, 1440, 2.0});
  shell.pointer = PointerPosition{3000, 100};
  shared.island->collapsed.store(true);
  Settings moved = default_settings();
  moved.screen = "cursor";
  moved.soundVolume = 0.5;
  call("save_settings", {{"settings", settings_json(moved)}});
  EXPECT_EQ(shell.windows["island"].size, (PhysicalSize{480, 12}));
  EXPECT_EQ(shell.windows["island"].position, (PhysicalPosition{1920 + (2560 - 480) / 2, 0}));
  EXPECT_EQ(shared.settings_copy(), moved);
  // The order: live record and file before the placement, the announcement last.
  EXPECT_EQ(read_file(file()), settings_to_pretty(moved));
  EXPECT_EQ(shell.events.back().name, "settings-changed");
}

TEST_F(SaveSettings, AnUnwritableRoamingFolderIsLoggedAndTheRecordStillGoesLive) {
  // A file where the folder should be stops the write even for root.
  write_file(folders.roaming() / "Orvane", "not a folder");
  Settings changed = default_settings();
  changed.model = "claude-haiku";
  EXPECT_EQ(call("save_settings", {{"settings", settings_json(changed)}}).value(), Json(nullptr));
  EXPECT_NE(log_text().find("could not save settings: "), std::string::npos);
  EXPECT_EQ(shared.settings_copy(), changed);
  const auto events = shell.events_named("settings-changed");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, settings_to_compact(changed));
}

TEST_F(SaveSettings, AnInvalidRecordChangesWritesAndAnnouncesNothing) {
  Json lacking = settings_json(default_settings());
  lacking.erase("autostart");
  lacking["screen"] = "cursor";
  EXPECT_EQ(call("save_settings", {{"settings", lacking}}).error(),
            "invalid args `settings` for command `save_settings`: missing field `autostart`");
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_TRUE(shell.events.empty());
  EXPECT_EQ(shared.settings_copy(), default_settings());
}

TEST_F(SaveSettings, FinishSetupWithNoConnections) {
  {
    std::lock_guard guard(shared.settings_lock);
    shared.settings.connections = {{"claude", "app"}};
    shared.settings.autostart = true;  // not looked at
    shared.settings.screen = "cursor";
  }
  shell.windows["setup"].visible = true;
  EXPECT_EQ(call("finish_setup", {{"connections", Json::object()}}).value(), Json(nullptr));
  const Settings live = shared.settings_copy();
  EXPECT_TRUE(live.connections.empty());
  EXPECT_TRUE(live.setupDone);
  EXPECT_EQ(read_file(file()), settings_to_pretty(live));
  EXPECT_FALSE(shell.windows["setup"].visible);
  ASSERT_EQ(shell.events.size(), 2u);
  EXPECT_EQ(shell.events[0].name, "settings-changed");
  EXPECT_EQ(shell.events[0].payload, settings_to_compact(live));
  EXPECT_EQ(shell.events[1].name, "tray");
  EXPECT_EQ(shell.events[1].payload, "\"open\"");
  EXPECT_EQ(shell.events[1].target, EventTarget::window("island"));
  EXPECT_TRUE(autostart.calls.empty());
  EXPECT_TRUE(island_calls().empty());
}

TEST_F(SaveSettings, FinishSetupStoresAnyConnectionTextAndSurvivesAMissingWindowAndFolder) {
  shell.windows.erase("setup");
  write_file(folders.roaming() / "Orvane", "x");
  EXPECT_TRUE(call("finish_setup", {{"connections", {{"cursor", "off"}, {"claude", "sometimes"}}}})
                  .has_value());
  EXPECT_EQ(shared.settings_copy().connections,
            (std::map<std::string, std::string>{{"claude", "sometimes"}, {"cursor", "off"}}));
  EXPECT_NE(log_text().find("could not save settings: "), std::string::npos);
  EXPECT_EQ(shell.events_named("tray").size(), 1u);
}

TEST_F(CommandFixture, SetCollapsedShrinksStopsClickThroughAndSleepsTheWatcher) {
  shell.windows["island"].ignore_cursor = true;
  shared.island->click_through.store(true);
  set_island_active(*shared.island, true);
  call("set_collapsed", {{"collapsed", true}});
  EXPECT_EQ(shell.windows["island"].size, (PhysicalSize{240, 6}));
  EXPECT_FALSE(shell.windows["island"].ignore_cursor);
  EXPECT_FALSE(shared.island->click_through.load());
  EXPECT_TRUE(shared.island->collapsed.load());
  {
    std::lock_guard guard(shared.island->active_lock);
    EXPECT_FALSE(shared.island->active);
  }
  // Uncollapsing wakes a waiting watcher at once.
  std::promise<void> woke;
  std::thread watcher([&] {
    std::unique_lock guard(shared.island->active_lock);
    shared.island->wake.wait(guard, [&] { return shared.island->active; });
    woke.set_value();
  });
  call("set_collapsed", {{"collapsed", false}});
  EXPECT_EQ(woke.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  watcher.join();
  EXPECT_EQ(shell.windows["island"].size, (PhysicalSize{720, 320}));
  EXPECT_FALSE(shared.island->collapsed.load());
}

TEST_F(CommandFixture, IslandRectIsStoredInsideTheWindow) {
  const auto rect = [&] {
    std::lock_guard guard(shared.island->rect_lock);
    return shared.island->rect;
  };
  call("set_island_rect", {{"x", 268}, {"y", 0}, {"width", 184.5}, {"height", 32}});
  EXPECT_EQ(rect(), (IslandRect{268, 0, 184.5, 32}));
  call("set_island_rect", {{"x", -12.5}, {"y", 0}, {"width", 0}, {"height", -1}});
  EXPECT_EQ(rect(), (IslandRect{0, 0, 0, 0}));
  call(
      "set_island_rect",
      {{"x", 40000}, {"y", 0}, {"width", std::numeric_limits<double>::infinity()}, {"height", 32}});
  EXPECT_EQ(rect(), (IslandRect{720, 0, 0, 32}));
}

// Where the window system has shapes, the island's shape follows every
// rectangle and fold, and click-through is never switched.
TEST_F(CommandFixture, WithWindowShapesTheIslandShapeFollowsTheRectAndTheFold) {
  shell.window_shapes = true;
  shell.windows["island"].scale = 2.0;
  shared.island->collapsed.store(false);
  call("set_island_rect", {{"x", 40}, {"y", 0}, {"width", 640}, {"height", 160}});
  const IslandRect rect{40, 0, 640, 160};
  EXPECT_EQ(shell.windows["island"].shape, island_window_shape(rect, false, false, 2.0));

  shared.island->whole_window_input.store(true);
  call("set_collapsed", {{"collapsed", true}});
  EXPECT_EQ(shell.windows["island"].shape, WindowShape{});
  EXPECT_FALSE(shared.island->whole_window_input.load());
  call("set_collapsed", {{"collapsed", false}});
  EXPECT_EQ(shell.windows["island"].shape, island_window_shape(rect, false, false, 2.0));
  for (const std::string& c : shell.calls) EXPECT_FALSE(c.contains("ignore_cursor")) << c;

  // Without shapes nothing is asked for.
  shell.window_shapes = false;
  shell.windows["island"].shape.reset();
  call("set_island_rect", {{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}});
  EXPECT_FALSE(shell.windows["island"].shape.has_value());
}

TEST_F(CommandFixture, FocusWindowChangesOnlyTheNoActivateStyle) {
  shell.windows["island"].focused = true;
  call("focus_window", {{"focused", false}});
  EXPECT_FALSE(shell.windows["island"].focusable);
  EXPECT_TRUE(shell.windows["island"].focused);
  shell.windows["island"].focused = false;
  call("focus_window", {{"focused", true}});
  EXPECT_TRUE(shell.windows["island"].focusable);
  EXPECT_TRUE(shell.windows["island"].focused);
  shell.windows.erase("island");
  EXPECT_EQ(call("focus_window", {{"focused", true}}).value(), Json(nullptr));
}

TEST_F(CommandFixture, RepositionUsesTheLiveScreenAndCollapsedState) {
  shared.island->collapsed.store(false);
  shell.windows["island"].size = {1, 1};
  call("reposition");
  EXPECT_EQ(shell.windows["island"].size, (PhysicalSize{720, 320}));
  EXPECT_EQ(shell.windows["island"].position, (PhysicalPosition{600, 0}));
  EXPECT_TRUE(shell.windows["island"].on_top);
}

TEST_F(CommandFixture, BootAnswersTheLiveRecordAndTheChosenDisplay) {
  shell.display_list = {Display{std::nullopt, 0, 0, 2560, 1440, 1.5}};
  shell.primary = shell.display_list[0];
  {
    std::lock_guard guard(shared.settings_lock);
    shared.settings.autoCloseInterval = 30;
  }
  const Json boot = call("boot").value();
  EXPECT_EQ(boot.dump().substr(0, 13), "{\"settings\":{");
  EXPECT_EQ(boot["settings"].dump(), settings_to_compact(shared.settings_copy()));
  EXPECT_NE(boot.dump().find("\"autoCloseInterval\":30.0"), std::string::npos);
  EXPECT_NEAR(boot["screen"]["width"].get<double>(), 1706.67, 0.01);
  EXPECT_EQ(boot["screen"]["height"].get<double>(), 960.0);
  EXPECT_EQ(boot["version"], "1.0.2");
  EXPECT_EQ(boot["cursorPoll"], true);
  std::vector<std::string> keys;
  for (const auto& [key, item] : boot.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"settings", "screen", "version", "cursorPoll"}));
}

// The reply text carries the record in its compact form, number forms
// included, also where they differ from nlohmann's own ("1e+21", "1e-05").
TEST_F(CommandFixture, BootReplyTextHoldsTheCompactRecordByteForByte) {
  {
    std::lock_guard guard(shared.settings_lock);
    shared.settings.soundVolume = 1e-5;
    shared.settings.autoCloseInterval = 1e15;
    shared.settings.absenceInterval = 1e21;
  }
  const std::string text = json_text(call("boot").value());
  const std::string compact = settings_to_compact(shared.settings_copy());
  EXPECT_EQ(text.substr(0, 12 + compact.size()), "{\"settings\":" + compact) << text;
  EXPECT_NE(compact.find("\"soundVolume\":0.00001,\"autoCloseInterval\":1000000000000000.0,"
                         "\"absenceInterval\":1e21,"),
            std::string::npos);
  EXPECT_NE(text.find(R"("screen":{"x":0.0,"y":0.0,"width":1920.0,"height":1080.0,"scale":1.0},)"
                      R"("version":"1.0.2","cursorPoll":true})"),
            std::string::npos);
}

TEST_F(CommandFixture, BootWithoutDisplaysAnswersTheFallbackScreen) {
  shell.display_list.clear();
  shell.primary.reset();
  EXPECT_EQ(call("boot").value()["screen"].dump(),
            R"({"x":0.0,"y":0.0,"width":1920.0,"height":1080.0,"scale":1.0})");
  shell.displays_fail = true;
  EXPECT_EQ(call("boot").value()["screen"]["width"], 1920.0);
}

TEST_F(CommandFixture, LogLineKeepsLineBreaks) {
  call("log_line", {{"message", "first\nsecond"}});
  const std::string log = log_text();
  ASSERT_GE(log.size(), 20u);
  EXPECT_EQ(log.substr(19), " ui  first\nsecond\n");
}

TEST_F(CommandFixture, SetPausedLastCallWins) {
  call("set_paused", {{"paused", true}});
  EXPECT_TRUE(shared.paused.load());
  call("set_paused", {{"paused", false}});
  EXPECT_FALSE(shared.paused.load());
}

TEST_F(CommandFixture, QuitLinksAndWindows) {
  call("quit_app");
  EXPECT_EQ(shell.exit_code, 0);
  call("open_url", {{"url", "https://example.com/a"}});
  call("open_url", {{"url", "file:///etc/passwd"}});
  call("open_donate_page");
  EXPECT_EQ(call("donate_url").value(), Json("https://" + std::string(SITE_HOST) + "/donate"));
  EXPECT_EQ(launcher.links(), (std::vector<std::string>{"https://example.com/a", donate_url()}));
  call("open_settings_window");
  EXPECT_TRUE(shell.windows["settings"].visible);
  call("open_setup_window");
  EXPECT_TRUE(shell.windows["setup"].focused);
  shell.windows.erase("setup");
  EXPECT_TRUE(call("open_setup_window").has_value());
  EXPECT_NE(log_text().find("setup window missing"), std::string::npos);
}

TEST_F(CommandFixture, CheckUpdateRepliesFromItsOwnThread) {
  const auto check = [&] {
    std::promise<CommandResult> reply;
    const bool known = dispatch_command(
        builtin_command_table(), context, CommandCall{"settings", "check_update", Json::object()},
        [&reply](CommandResult result) { reply.set_value(std::move(result)); });
    EXPECT_TRUE(known);
    auto future = reply.get_future();
    EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return future.get();
  };
  const std::string feed = "https://feed.test/version.json";
  http.answer(feed, FakeHttp::reply(200, R"({"version":"1.0.3","url":"https://a"})"));
  EXPECT_EQ(check().value().dump(), R"({"version":"1.0.3","url":"https://a","notes":""})");
  http.answer(feed, FakeHttp::reply(200, R"({"version":"1.0.2"})"));
  EXPECT_EQ(check().value(), Json(nullptr));
  http.answer(feed, FakeHttp::reply(503));
  EXPECT_EQ(check().error(), "HTTP 503 Service Unavailable");
  // The request never reads or writes update.json and never shows a dialog.
  shell.run_posted();
  EXPECT_TRUE(shell.dialogs.empty());
  EXPECT_FALSE(std::filesystem::exists(folders.roaming() / "Orvane" / "update.json"));
}

TEST_F(CommandFixture, UpdateInfoAndOpenUpdateFollowTheHeldRelease) {
  EXPECT_EQ(call("update_info").value(), Json(nullptr));
  call("open_update");
  latest.release = Release{"1.0.3", "https://dl.example/a.exe", "n"};
  EXPECT_EQ(call("update_info").value().dump(),
            R"({"version":"1.0.3","url":"https://dl.example/a.exe","notes":"n"})");
  call("open_update");
  EXPECT_EQ(launcher.links(),
            (std::vector<std::string>{"https://" + std::string(SITE_HOST) + "/#download",
                                      "https://dl.example/a.exe"}));
}

}  // namespace
}  // namespace orvane
