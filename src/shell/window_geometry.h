#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QSize>

#include "core/ports/shell.h"

class QWidget;

namespace orvane {

// The window as the window system last reported it. Main thread.
WindowGeometry measure(const QWidget& window);

// The logical size that covers the physical size at the window's scale.
QSize logical_size(const QWidget& window, PhysicalSize size);
// The logical point of a physical one, by the scale of the screen that
// holds it. Main thread.
QPoint logical_position(PhysicalPosition position);

// The windows' geometry as last measured, by label, kept for the island
// watcher's thread: widgets may only be read on the main thread.
class GeometryCopies {
 public:
  void remember(const std::string& label, const WindowGeometry& geometry);
  // Any thread.
  std::optional<WindowGeometry> find(std::string_view label);

 private:
  std::mutex lock_;
  std::map<std::string, WindowGeometry, std::less<>> copies_;  // guarded by lock_
};

// Calls back on the main thread whenever a window is moved, resized, shown or
// moved to another screen, so that a copy of its geometry can be kept for
// other threads.
class GeometryWatch final : public QObject {
 public:
  GeometryWatch(QObject* window, std::function<void()> changed)
      : QObject(window), changed_(std::move(changed)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::ScreenChangeInternal:
        changed_();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> changed_;
};

}  // namespace orvane
