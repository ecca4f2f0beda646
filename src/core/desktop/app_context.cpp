/*
 * Builds the context the shell starts from: the island window's fixed configuration and a 32-pixel
 * icon drawn pixel by pixel from distance fields. Each pixel's alpha comes from its distance to a
 * rounded box, and its gray level from its distance to the nearer of two circles. Both distances
 * become antialiased coverage through one shared ramp.
 */
#include "core/desktop/app_context.h"

#include <algorithm>
#include <cmath>

#include "core/island/window_sizes.h"

namespace orvane {
namespace {

// Distance from a point to a rounded rectangle's edge (negative inside).
double rounded_box_distance(double x, double y, double half_w, double half_h, double radius) {
  // Folds the point into the first quadrant. qx and qy are how far it lies past the box shrunk by
  // the radius, so the corners become circular arcs.
  const double qx = std::abs(x) - half_w + radius;
  const double qy = std::abs(y) - half_h + radius;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  // Outside the shrunk box, the length of the positive parts counts. Inside it, the larger
  // negative part gives the depth, and the radius is then taken off.
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

std::uint8_t coverage(double distance) {
  // A one-pixel ramp centred on the edge: a distance of -0.5 or less gives 255, +0.5 or more gives
  // 0, and exactly 0 gives 0.5*255+0.5 = 128.
  return static_cast<std::uint8_t>(std::clamp(0.5 - distance, 0.0, 1.0) * 255.0 + 0.5);
}

}  // namespace

WindowConfig island_window_config() {
  WindowConfig config;
  config.label = ISLAND_LABEL;
  config.page = "index.html";
  config.title = PRODUCT_NAME;
  config.width = ISLAND_STRIP_WIDTH;
  config.height = ISLAND_STRIP_HEIGHT;
  config.visible = true;
  config.focus_on_create = false;
  config.transparent = true;
  config.decorations = false;
  config.shadow = false;
  config.always_on_top = true;
  config.skip_taskbar = true;
  config.resizable = false;
  config.file_drops = true;
  config.browser_args = BROWSER_ARGS;
  return config;
}

IconImage draw_app_icon(std::uint32_t side) {
  IconImage icon{side, side,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 4, 0)};
  const double s = side;
  for (std::uint32_t row = 0; row < side; ++row) {
    for (std::uint32_t col = 0; col < side; ++col) {
      const double x = col + 0.5 - s / 2;
      const double y = row + 0.5 - s / 2;
      // The half height equals the radius, so both ends are fully round; for side 32 the half
      // sizes are 14.72 by 8.96.
      const double pill = rounded_box_distance(x, y, s * 0.46, s * 0.28, s * 0.28);
      const double left_eye = std::hypot(x + s * 0.16, y) - s * 0.08;
      const double right_eye = std::hypot(x - s * 0.16, y) - s * 0.08;
      // The eyes sit 0.16 side left and right of centre with radius 0.08 side (±5.12 and 2.56 for
      // side 32). The colour is white inside either eye and black elsewhere.
      const std::uint8_t white = coverage(std::min(left_eye, right_eye));
      // Row-major offset, four bytes per pixel.
      std::uint8_t* pixel = &icon.rgba[(static_cast<std::size_t>(row) * side + col) * 4];
      pixel[0] = pixel[1] = pixel[2] = white;
      pixel[3] = coverage(pill);
    }
  }
  return icon;
}

AppContext build_app_context() { return AppContext{island_window_config(), draw_app_icon(32)}; }

}  // namespace orvane
