#pragma once

#include <string_view>

namespace orvane {

// Who the program is: its names, its version, where its pages come from and
// the labels of its windows. User texts that mention the name keep their
// own wording.
inline constexpr std::string_view PRODUCT_NAME = "Orvane";
// The program's former name, whose settings, keys and start entries are moved.
inline constexpr std::string_view FORMER_PRODUCT_NAME = "VARLA";
inline constexpr std::string_view EXECUTABLE_NAME = "orvane";
inline constexpr std::string_view APP_VERSION = ORVANE_VERSION;
inline constexpr std::string_view APP_IDENTIFIER = "com.orvane.desktop";
inline constexpr std::string_view APP_DESCRIPTION =
    "Orvane for Windows and Linux — lives at the top of your screen";

// The embedded pages are served from APP_ORIGIN: the scheme and one host.
inline constexpr std::string_view APP_SCHEME = "orvane";
inline constexpr std::string_view APP_HOST = "app";
inline constexpr std::string_view APP_ORIGIN = "orvane://app";

// The windows by label.
inline constexpr std::string_view ISLAND_LABEL = "island";
inline constexpr std::string_view SETTINGS_LABEL = "settings";
inline constexpr std::string_view SETUP_LABEL = "setup";
inline constexpr std::string_view WEBCHAT_LABEL = "webchat";

}  // namespace orvane
