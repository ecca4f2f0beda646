#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include <QObject>
#include <QPointer>

namespace orvane {

// Carries tasks from any thread to the main thread's event loop. Once the
// loop is gone, tasks are dropped instead of reaching a destroyed object.
class MainPoster {
 public:
  explicit MainPoster(QObject* main_object) : state_(std::make_shared<State>()) {
    state_->target = main_object;
  }

  void post(std::function<void()> task) const {
    std::lock_guard guard(state_->lock);
    if (state_->target == nullptr) return;
    QMetaObject::invokeMethod(state_->target, std::move(task), Qt::QueuedConnection);
  }
  // Main thread, before the main object goes.
  void close() const {
    std::lock_guard guard(state_->lock);
    state_->target = nullptr;
  }

 private:
  struct State {
    std::mutex lock;
    QObject* target = nullptr;
  };
  std::shared_ptr<State> state_;
};

}  // namespace orvane
