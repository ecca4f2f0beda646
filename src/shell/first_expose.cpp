/*
 * Runs a callback once, on the first expose event of a window that is then exposed, through an
 * event filter that is parented to the window and deletes itself.
 */
#include "shell/first_expose.h"

#include <QEvent>
#include <QObject>
#include <QWindow>

namespace orvane {
namespace {

class FirstExpose final : public QObject {
 public:
  FirstExpose(QWindow& window, std::function<void()> callback)
      : QObject(&window), callback_(std::move(callback)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWindow*>(watched);
    if (event->type() == QEvent::Expose && window->isExposed() && callback_) {
      window->removeEventFilter(this);
      // Moved out and cleared before the call, so a later expose, even one during the callback,
      // finds nothing to run.
      auto callback = std::move(callback_);
      callback_ = nullptr;
      deleteLater();
      callback();
    }
    return false;
  }

 private:
  std::function<void()> callback_;
};

}  // namespace

void on_first_expose(QWindow& window, std::function<void()> callback) {
  new FirstExpose(window, std::move(callback));
}

}  // namespace orvane
