#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/identity/identity.h"
#include "core/ports/launcher.h"
#include "core/ports/shell.h"

namespace orvane {

inline constexpr std::string_view TRAY_ID = "orvane";
inline constexpr std::string_view TRAY_TOOLTIP = PRODUCT_NAME;

// The tray menu in display order; the "update" item only with a version.
std::vector<TrayMenuEntry> build_tray_menu(const std::optional<std::string>& version);

// What a tray click may need besides the shell and the launcher.
struct TrayActions {
  // Opens the download page of the newer version; nothing while unset.
  std::function<void()> open_download_page;
};

// Handles a click on the tray menu item with the id. Main thread.
void on_tray_menu(Shell& shell, Launcher& launcher, const TrayActions& actions,
                  std::string_view id);

}  // namespace orvane
