#include "core/desktop/setup_hook.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/desktop/fatal_text.h"
#include "core/desktop/tray_menu.h"
#include "fakes/fake_shell.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

using testing::FakeShell;

struct FakeAutostart : Autostart {
  bool former_present = false;
  std::optional<std::string> enable_error;
  int enabled = 0;
  Status enable() override {
    ++enabled;
    if (enable_error) return fail(*enable_error);
    return ok();
  }
  Status disable() override { return ok(); }
  Status remove_former_entries() override {
    if (!former_present) return fail("not there");
    former_present = false;
    return ok();
  }
};

class SetupApp : public ::testing::Test {
 protected:
  std::string log_text() {
    std::ifstream in(folders.local() / "Orvane" / "orvane.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  SetupStart start(bool setup_done, bool autostart) {
    return SetupStart{"primary", std::make_shared<IslandControl>(), autostart, setup_done};
  }

  testing::DataFolders folders;
  FakeShell shell;
  FakeAutostart autostart;
};

TEST_F(SetupApp, BuildsTrayWindowsAndIslandInOrder) {
  shell.windows["island"];
  shell.primary = Display{"main", 0, 0, 1920, 1080, 1.0};
  shell.display_list = {*shell.primary};
  autostart.former_present = true;
  int watchers = 0;
  // What starts in the background, in order, and whether start at log-on came first.
  std::vector<std::string> background;
  int enabled_before_background = -1;
  const auto note = [&](std::string what) {
    background.push_back(std::move(what));
    if (enabled_before_background == -1) enabled_before_background = autostart.enabled;
  };
  const SetupStart values = start(false, true);
  ASSERT_TRUE(setup_app(
      shell, autostart, values,
      {{}, [&](auto) { ++watchers; }, [&] { note("pollers"); }, [&] { note("update loop"); }}));

  EXPECT_EQ(shell.tray_menus["orvane"], build_tray_menu(std::nullopt));
  EXPECT_EQ(shell.tray_tooltips["orvane"], "Orvane");
  const std::vector<std::string> first_calls(shell.calls.begin(), shell.calls.begin() + 4);
  EXPECT_EQ(first_calls,
            (std::vector<std::string>{"create_tray orvane", "create_window settings",
                                      "create_window setup", "create_window webchat"}));
  const auto& settings = *shell.windows["settings"].spec;
  EXPECT_EQ(settings.page, "settings.html");
  EXPECT_EQ(settings.title, "Settings — Orvane");
  EXPECT_EQ(std::make_pair(settings.width, settings.height), std::make_pair(560.0, 680.0));
  EXPECT_EQ(std::make_pair(settings.min_width, settings.min_height), std::make_pair(460.0, 480.0));
  EXPECT_TRUE(settings.hide_on_close && settings.centered && settings.resizable &&
              !settings.visible);
  const auto& setup = *shell.windows["setup"].spec;
  EXPECT_EQ(setup.title, "Orvane 시작하기");
  EXPECT_EQ(std::make_pair(setup.min_width, setup.min_height), std::make_pair(400.0, 480.0));
  const auto& webchat = *shell.windows["webchat"].spec;
  EXPECT_TRUE(webchat.outside_address);
  EXPECT_EQ(webchat.page, "about:blank");
  EXPECT_EQ(std::make_pair(webchat.width, webchat.height), std::make_pair(480.0, 780.0));

  // First start: the setup window is shown; the island is styled, placed
  // not collapsed at the top centre and shown.
  EXPECT_TRUE(shell.windows["setup"].visible);
  EXPECT_FALSE(shell.windows["settings"].visible);
  EXPECT_TRUE(shell.windows["island"].tool_style);
  EXPECT_EQ(shell.windows["island"].size, (PhysicalSize{720, 320}));
  EXPECT_EQ(shell.windows["island"].position, (PhysicalPosition{600, 0}));
  EXPECT_TRUE(shell.windows["island"].visible);
  EXPECT_FALSE(values.island->collapsed.load());
  EXPECT_TRUE(values.island->active);
  EXPECT_EQ(watchers, 1);
  EXPECT_EQ(autostart.enabled, 1);
  // The pollers and then the update loop start last, after start at log-on.
  EXPECT_EQ(background, (std::vector<std::string>{"pollers", "update loop"}));
  EXPECT_EQ(enabled_before_background, 1);

  const std::string log = log_text();
  const auto started = log.find("--- Orvane 1.0.2 started ---");
  const auto removed = log.find("removed the old autostart entry");
  ASSERT_NE(started, std::string::npos);
  ASSERT_NE(removed, std::string::npos);
  EXPECT_LT(started, removed);
}

TEST_F(SetupApp, FailuresAreLoggedAndTheRestGoesOn) {
  shell.window_failures["setup"] = "no webview";
  autostart.enable_error = "read-only folder";
  const SetupStart values = start(true, true);
  ASSERT_TRUE(setup_app(shell, autostart, values, {}));
  EXPECT_TRUE(shell.has_window("settings"));
  EXPECT_TRUE(shell.has_window("webchat"));
  // Without an island window the island control is still not collapsed and
  // active.
  EXPECT_FALSE(values.island->collapsed.load());
  EXPECT_TRUE(values.island->active);
  const std::string log = log_text();
  EXPECT_NE(log.find("setup window failed: no webview"), std::string::npos);
  EXPECT_NE(log.find("autostart: read-only folder"), std::string::npos);
  EXPECT_EQ(log.find("removed the old autostart entry"), std::string::npos);
}

TEST_F(SetupApp, NoTrayNoWindows) {
  shell.tray_failure = "no tray";
  bool background = false;
  const auto result = setup_app(shell, autostart, start(false, false),
                                {{}, {}, [&] { background = true; }, [&] { background = true; }});
  EXPECT_FALSE(background);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "no tray");
  EXPECT_FALSE(shell.has_window("settings"));
  EXPECT_FALSE(shell.has_window("setup"));
  // What start-up prints for it is the setup hook's own text, nothing before it.
  EXPECT_EQ(setup_hook_fatal_text(result.error()),
            "Failed to setup app: error encountered during setup hook: no tray");
  EXPECT_EQ(run_fatal_text("island window: gone"),
            "error while running Orvane: island window: gone");
}

}  // namespace
}  // namespace orvane
