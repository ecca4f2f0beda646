#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/identity/identity.h"

namespace orvane {

// The extra switches every webview is started with.
inline constexpr std::string_view BROWSER_ARGS =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
    "--autoplay-policy=no-user-gesture-required";

// The policy of every embedded page. The page bridge is not a network
// connection, so connect-src needs no origin of its own.
inline constexpr std::string_view CONTENT_SECURITY_POLICY =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; media-src 'self' blob:; connect-src 'self'";

// An RGBA image, four bytes per pixel, rows top to bottom.
struct IconImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// The one window the shell creates from configuration.
struct WindowConfig {
  std::string_view label;
  std::string_view page;
  std::string_view title;
  double width = 0;
  double height = 0;
  bool visible = true;
  bool focus_on_create = false;
  bool transparent = false;
  bool decorations = true;
  bool shadow = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool resizable = true;
  bool file_drops = false;
  std::string_view browser_args;
};

struct AppContext {
  WindowConfig island;
  std::optional<IconImage> default_icon;
};

// The island window's entry: a transparent 240 x 6 strip without frame or
// shadow, on top, off the taskbar, unfocused when created.
WindowConfig island_window_config();

// The application's mark at the given side length: a black pill with two eyes.
IconImage draw_app_icon(std::uint32_t side);

// The context the shell is built from. Any thread; it is built once, on a
// thread of its own.
AppContext build_app_context();

}  // namespace orvane
