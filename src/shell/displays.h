#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QObject>
#include <QPoint>

#include "core/ports/shell.h"

class QScreen;

namespace orvane {

// A screen in physical pixels: Qt keeps a screen's origin as it is and scales
// sizes and offsets from it.
struct ScreenFrame {
  QPoint origin;
  double scale = 1.0;
};

// The frame of a screen; the identity frame for none.
ScreenFrame frame_of(const QScreen* screen);
// The screen holding the physical point, else the primary screen. Main thread.
ScreenFrame frame_at(PhysicalPosition position);

// A screen as the Shell port reports it: its origin, its size in physical
// pixels and its scale.
Display display_of(const QScreen& screen);

// The displays as the window system last reported them, kept for every
// thread and read again whenever a screen is added, removed, resized or
// rescaled, or the primary screen changes.
class DisplayList {
 public:
  // Main thread, after the application object exists.
  DisplayList();
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;

  // Any thread.
  std::vector<Display> all();
  std::optional<Display> primary();

 private:
  void refresh();
  void watch(QScreen* screen);

  std::mutex lock_;
  std::vector<Display> displays_;   // guarded by lock_
  std::optional<Display> primary_;  // guarded by lock_
  // The receiver of the screens' signals, gone before the lists.
  std::unique_ptr<QObject> watch_;
};

}  // namespace orvane
