// The pure rules behind the desktop shell: the tray menu, the capability
// rule, the setup hook against a fake shell, and link quoting.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/desktop/capabilities.h"
#include "core/desktop/fatal_text.h"
#include "core/desktop/launch_args.h"
#include "core/desktop/page_source.h"
#include "core/desktop/second_instance.h"
#include "core/desktop/setup_hook.h"
#include "core/desktop/tray_menu.h"
#include "core/windows_rules/link_argument.h"
#include "fakes/fake_shell.h"
#include "support/temp_env.h"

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

TEST(SecondInstance, OpensTheIslandOrClicksTheHandedTrayItem) {
  const struct {
    const char* name;
    std::optional<std::string> item;
    std::vector<std::string> clicks;
    std::size_t opens;
  } cases[] = {
      {"a plain start", std::nullopt, {}, 1},
      {"pause", "pause", {"pause"}, 0},
      {"quit", "quit", {"quit"}, 0},
      {"an item no menu entry offers", "donate", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeShell shell;
    std::vector<std::string> clicks;
    on_second_instance(shell, c.item, [&](const std::string& id) { clicks.push_back(id); });
    EXPECT_EQ(clicks, c.clicks);
    const auto trays = shell.events_named("tray");
    ASSERT_EQ(trays.size(), c.opens);
    if (c.opens) {
      EXPECT_EQ(trays[0].target, EventTarget::window("island"));
      EXPECT_EQ(trays[0].payload, "\"open\"");
    }
  }
}

TEST(SecondInstance, AStartsOwnTrayItemWaitsForTheIslandsBoot) {
  StartTrayClick click("pause");
  EXPECT_EQ(click.take_after({"settings", "boot", {}}), std::nullopt);
  EXPECT_EQ(click.take_after({"island", "set_island_rect", {}}), std::nullopt);
  EXPECT_EQ(click.take_after({"island", "boot", {}}), "pause");
  EXPECT_EQ(click.take_after({"island", "boot", {}}), std::nullopt);
  StartTrayClick none(std::nullopt);
  EXPECT_EQ(none.take_after({"island", "boot", {}}), std::nullopt);
}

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
    }
  }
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

TEST(Capabilities, WindowsOriginsAndFunctions) {
  struct Case {
    const char* label;
    bool app_origin;
    bool commands;
    bool events;
    bool file_dialog;
  };
  const Case cases[] = {
      {"island", true, true, true, true},      {"settings", true, true, true, false},
      {"setup", true, true, true, false},      {"webchat", true, false, false, false},
      {"island", false, false, false, false},  {"settings", false, false, false, false},
      {"webchat", false, false, false, false}, {"Island", true, false, false, false},
      {"", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + (c.app_origin ? " own origin" : " other origin"));
    EXPECT_EQ(commands_allowed(c.label, c.app_origin), c.commands);
    EXPECT_EQ(page_function_allowed(c.label, c.app_origin, PageFunction::ListenEvents), c.events);
    EXPECT_EQ(page_function_allowed(c.label, c.app_origin, PageFunction::OpenFileDialog),
              c.file_dialog);
  }
}

TEST(Capabilities, OwnOriginIsExact) {
  EXPECT_TRUE(is_app_origin("orvane://app/index.html"));
  EXPECT_TRUE(is_app_origin("orvane://app/"));
  for (const char* other : {"orvane://app.evil.example/index.html", "orvane://apps/index.html",
                            "orvane://evil@app/x", "https://app/index.html", "about:blank",
                            "ORVANE://app/index.html", "orvane://app:80/index.html", ""}) {
    EXPECT_FALSE(is_app_origin(other)) << other;
  }
}

TEST(PageSource, DevServerOnlyWhenAskedAndNeverInRelease) {
  struct Case {
    bool requested;
    bool release;
    std::string_view origin;
    bool embedded;
  };
  for (const Case& c :
       {Case{false, false, "orvane://app", true}, Case{true, false, "http://localhost:1420", false},
        Case{true, true, "orvane://app", true}, Case{false, true, "orvane://app", true}}) {
    SCOPED_TRACE(std::string(c.requested ? "asked" : "not asked") +
                 (c.release ? ", release" : ", development"));
    const PageSource source = page_source(c.requested, c.release);
    EXPECT_EQ(source.origin, c.origin);
    EXPECT_EQ(source.embedded, c.embedded);
  }
  EXPECT_EQ(page_url(page_source(true, false), "settings.html"),
            "http://localhost:1420/settings.html");
  EXPECT_EQ(page_url(page_source(false, false), "/index.html"), "orvane://app/index.html");
}

TEST(PageSource, BridgeOriginIsExactlyTheDevServer) {
  const std::string_view dev = page_source(true, false).origin;
  EXPECT_TRUE(is_on_origin("http://localhost:1420/index.html", dev));
  EXPECT_TRUE(is_on_origin("http://localhost:1420", dev));
  for (const char* other :
       {"http://localhost:14200/index.html", "http://localhost:1420.evil.example/",
        "http://localhost:1420@evil.example/", "https://localhost:1420/index.html",
        "http://127.0.0.1:1420/index.html", "http://localhost/index.html", "ws://localhost:1420/",
        "orvane://app/index.html", ""}) {
    EXPECT_FALSE(is_on_origin(other, dev)) << other;
  }
  // A release build gives the bridge to no page of the development server.
  EXPECT_FALSE(is_on_origin("http://localhost:1420/index.html", page_source(true, true).origin));
}

TEST(LinkArgument, QuotesBlanksAndRefusesWhatCouldSplit) {
  struct Case {
    std::string link;
    std::optional<std::string> argument;
  };
  const Case cases[] = {
      {"https://orvane.app/donate", "https://orvane.app/donate"},
      {"http://", "http://"},
      {"https://x.example/a b", "\"https://x.example/a b\""},
      {"C:\\my files\\", "\"C:\\my files\\\\\""},
      {"", "\"\""},
      {"https://x.example/\" --evil", std::nullopt},
      {"https://x.example/\r\ncalc", std::nullopt},
      {"https://x.example/\tx", std::nullopt},
      {std::string("https://x.example/\x7f"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(link_command_argument(c.link), c.argument) << c.link;
}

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
  // expanded at the top centre and shown.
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
  // Without an island window the island control is still expanded and active.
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
