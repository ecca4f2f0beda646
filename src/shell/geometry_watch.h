#pragma once

#include <functional>

#include <QEvent>
#include <QObject>

namespace orvane {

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
