/*
 * Reads a start's command line into a LaunchRequest and derives what such a start does when alone
 * or after handing over. It also decides whether a Wayland session should run on XWayland. Every
 * argument is scanned, so a later tray option replaces an earlier one's item. The first unknown id
 * stops parsing with an error.
 */
#include "core/desktop/launch_args.h"

#include <algorithm>

#include "core/text/utf8.h"

namespace orvane {
namespace {

constexpr std::string_view TRAY_OPTION = "--tray";
constexpr std::string_view TRAY_OPTION_JOINED = "--tray=";
constexpr std::string_view HAND_OVER_OPTION = "--hand-over";
// More than any item's name, few enough that the error stays one short line.
constexpr std::size_t SHOWN_ID_CHARACTERS = 32;

}  // namespace

bool is_launch_tray_item(std::string_view id) {
  return std::ranges::find(LAUNCH_TRAY_ITEMS, id) != std::end(LAUNCH_TRAY_ITEMS);
}

std::expected<LaunchRequest, std::string> parse_launch_args(const std::vector<std::string>& args) {
  LaunchRequest request;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // `--tray <id>`, or `--tray=<id>` in one argument.
    std::string_view id;
    const std::string_view arg = args[i];
    // May appear anywhere, and may be combined with a tray option.
    if (arg == HAND_OVER_OPTION) {
      request.hand_over_only = true;
      continue;
    }
    if (arg == TRAY_OPTION) {
      // A trailing `--tray` has no id to take.
      if (i + 1 == args.size()) {
        return std::unexpected(
            std::string("--tray needs a tray item: open, setup, settings, pause or quit"));
      }
      // Consumes the next argument as the id, even one that begins with "--".
      id = args[++i];
    } else if (arg.starts_with(TRAY_OPTION_JOINED)) {
      // "--tray=" alone yields an empty id, which fails the lookup below.
      id = arg.substr(TRAY_OPTION_JOINED.size());
    } else {
      continue;
    }
    // The id is the user's bytes: shown quoted, escaped and cut short.
    if (!is_launch_tray_item(id)) {
      return std::unexpected("unknown tray item: " + quoted_for_terminal(id, SHOWN_ID_CHARACTERS) +
                             " (open, setup, settings, pause or quit)");
    }
    request.tray_item = std::string(id);
  }
  return request;
}

bool ends_when_alone(const LaunchRequest& request) {
  // With both options set, hand-over still decides the exit code: 1, even when the tray item is
  // "quit".
  return request.hand_over_only || request.tray_item == "quit";
}

int exit_code_when_alone(const LaunchRequest& request) { return request.hand_over_only ? 1 : 0; }

std::optional<std::string> hand_over_notice(const LaunchRequest& request) {
  // A start made for a tray item stays silent.
  if (request.tray_item) return std::nullopt;
  return "Orvane is already running: this start handed over to it.";
}

bool wants_xwayland(const std::optional<std::string>& wayland_display,
                    const std::optional<std::string>& qt_platform) {
  // An empty display counts as none, and an empty Qt platform counts as not chosen.
  return wayland_display && !wayland_display->empty() && (!qt_platform || qt_platform->empty());
}

}  // namespace orvane
