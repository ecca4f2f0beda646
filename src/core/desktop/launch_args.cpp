#include "core/desktop/launch_args.h"

#include <algorithm>

namespace orvane {

bool is_launch_tray_item(std::string_view id) {
  return std::ranges::find(LAUNCH_TRAY_ITEMS, id) != std::end(LAUNCH_TRAY_ITEMS);
}

std::expected<LaunchRequest, std::string> parse_launch_args(const std::vector<std::string>& args) {
  LaunchRequest request;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--tray") continue;
    if (i + 1 == args.size()) {
      return std::unexpected(
          std::string("--tray needs a tray item: open, setup, settings, pause or quit"));
    }
    const std::string& id = args[++i];
    if (!is_launch_tray_item(id)) {
      return std::unexpected("unknown tray item: " + id +
                             " (open, setup, settings, pause or quit)");
    }
    request.tray_item = id;
  }
  return request;
}

bool ends_when_alone(const LaunchRequest& request) { return request.tray_item == "quit"; }

bool wants_xwayland(const std::optional<std::string>& wayland_display,
                    const std::optional<std::string>& qt_platform) {
  return wayland_display && !wayland_display->empty() && (!qt_platform || qt_platform->empty());
}

}  // namespace orvane
