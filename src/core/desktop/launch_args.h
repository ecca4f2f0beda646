#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The tray items a start can ask for with `--tray <id>`: the installed menu
// entry's actions, for desktops without a tray.
inline constexpr std::string_view LAUNCH_TRAY_ITEMS[] = {"open", "setup", "settings", "pause",
                                                         "quit"};

bool is_launch_tray_item(std::string_view id);

// What a start asks for on its command line.
struct LaunchRequest {
  // `--tray <id>` or `--tray=<id>`: a click of that tray item in the running
  // instance.
  std::optional<std::string> tray_item;
  // `--hand-over`: only hand over to a running instance, and end when none
  // runs (scripts/run.sh asks so before it makes a display).
  bool hand_over_only = false;
  bool operator==(const LaunchRequest&) const = default;
};

// Reads the arguments after the program's name. Other arguments are ignored,
// as they always were; the error is the one line a bad `--tray` prints, the
// id in it quoted, escaped and cut short.
std::expected<LaunchRequest, std::string> parse_launch_args(const std::vector<std::string>& args);

// A start that finds no running instance: a quit ends it at once, with
// nothing to quit, and so does `--hand-over`; any other request starts the
// program and then acts.
bool ends_when_alone(const LaunchRequest& request);
// The exit code of such a start: 1 for `--hand-over` (nothing took it over),
// else 0.
int exit_code_when_alone(const LaunchRequest& request);

// The one line a start that handed over prints: a plain start (a terminal's)
// says so; a tray item's start (the menu entry's) prints nothing.
std::optional<std::string> hand_over_notice(const LaunchRequest& request);

// The island needs X11 (input shapes, the pointer, XDND): a Wayland session
// runs it on XWayland, unless a Qt platform is chosen by name.
bool wants_xwayland(const std::optional<std::string>& wayland_display,
                    const std::optional<std::string>& qt_platform);

}  // namespace orvane
