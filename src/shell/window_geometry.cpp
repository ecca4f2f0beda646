/*
 * Converts widget geometry between Qt's logical coordinates and physical pixels, and keeps each
 * window's last measured geometry by label behind a mutex for other threads. Positions are scaled
 * per screen frame, relative to the frame's origin; sizes are scaled by the window's own device
 * pixel ratio.
 */
#include "shell/window_geometry.h"

#include <cmath>

#include <QWidget>

#include "shell/displays.h"

namespace orvane {

WindowGeometry measure(const QWidget& window) {
  const ScreenFrame frame = frame_of(window.screen());
  // The offset from the frame's origin is scaled and added back to the origin: with origin (1920,
  // 0), scale 2 and corner (2020, 50), the result is (2120, 100).
  const QPoint at = window.frameGeometry().topLeft() - frame.origin;
  const double scale = window.devicePixelRatioF();
  return WindowGeometry{
      PhysicalPosition{
          frame.origin.x() + static_cast<std::int32_t>(std::lround(at.x() * frame.scale)),
          frame.origin.y() + static_cast<std::int32_t>(std::lround(at.y() * frame.scale))},
      PhysicalSize{static_cast<std::uint32_t>(std::lround(window.width() * scale)),
                   static_cast<std::uint32_t>(std::lround(window.height() * scale))},
      scale};
}

QSize logical_size(const QWidget& window, PhysicalSize size) {
  const double scale = window.devicePixelRatioF();
  return QSize(static_cast<int>(std::lround(size.width / scale)),
               static_cast<int>(std::lround(size.height / scale)));
}

QPoint logical_position(PhysicalPosition position) {
  const ScreenFrame frame = frame_at(position);
  // This reverses measure's position step: (2120, 100) in a frame at (1920, 0) with scale 2 gives
  // (2020, 50).
  return QPoint(frame.origin.x() +
                    static_cast<int>(std::lround((position.x - frame.origin.x()) / frame.scale)),
                frame.origin.y() +
                    static_cast<int>(std::lround((position.y - frame.origin.y()) / frame.scale)));
}

void GeometryCopies::remember(const std::string& label, const WindowGeometry& geometry) {
  std::lock_guard guard(lock_);
  // Any earlier geometry for the label is overwritten.
  copies_[label] = geometry;
}

std::optional<WindowGeometry> GeometryCopies::find(std::string_view label) {
  std::lock_guard guard(lock_);
  // The transparent comparator lets a string_view look up an entry without building a string.
  const auto found = copies_.find(label);
  if (found == copies_.end()) return std::nullopt;
  return found->second;
}

}  // namespace orvane
