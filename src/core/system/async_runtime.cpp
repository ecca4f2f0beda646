/*
 * Implements AsyncRuntime on asio. spawn and schedule_after post to one io_context shared by a
 * pool of worker threads, and each serial lane has its own io_context run by one thread.
 * spawn_blocking starts a detached thread per task instead. Every task runs through run_caught, so
 * an exception is logged rather than escaping. A counter guarded by a mutex tracks the detached
 * tasks, and the destructor waits for it to reach zero before it stops the contexts and joins
 * their threads.
 */
#include "core/system/async_runtime.h"

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include "core/system/log.h"

namespace orvane {

// Returns true only when the task returns normally. A throw of a type not derived from
// std::exception is logged without a message.
bool run_caught(const std::function<void()>& task) {
  try {
    task();
    return true;
  } catch (const std::exception& error) {
    write_log(std::string("task failed: ") + error.what());
  } catch (...) {
    write_log("task failed: unknown exception");
  }
  return false;
}

namespace {

// A handler that throws would end the thread that runs the context, and with
// it the program.
auto caught(std::function<void()> task) {
  return [task = std::move(task)] { (void)run_caught(task); };
}

}  // namespace

struct AsyncRuntime::Impl {
  asio::io_context context;
  // Without the guard, run() would return as soon as the queue is empty, ending the workers before
  // the first spawn.
  asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
  std::vector<std::thread> workers;

  // A serial lane: one thread on a context of its own runs its handlers in
  // the order they were posted.
  struct SerialLane {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
    std::thread thread;
  };
  std::array<SerialLane, 2> lanes;

  std::mutex blocking_lock;
  std::condition_variable blocking_done;
  int blocking_running = 0;  // guarded by blocking_lock
};

AsyncRuntime::AsyncRuntime(unsigned workers) : impl_(std::make_unique<Impl>()) {
  // With zero threads, spawn and schedule_after tasks would never run, so at least one thread runs
  // the shared context.
  if (workers == 0) workers = 1;
  for (unsigned i = 0; i < workers; ++i) {
    impl_->workers.emplace_back([context = &impl_->context] { context->run(); });
  }
  for (auto& lane : impl_->lanes) {
    lane.thread = std::thread([context = &lane.context] { context->run(); });
  }
}

AsyncRuntime::~AsyncRuntime() {
  {
    std::unique_lock held(impl_->blocking_lock);
    // Only detached blocking tasks are waited for here. stop() then makes run() return even while
    // handlers are still queued.
    impl_->blocking_done.wait(held, [this] { return impl_->blocking_running == 0; });
  }
  impl_->guard.reset();
  impl_->context.stop();
  for (auto& worker : impl_->workers) worker.join();
  for (auto& lane : impl_->lanes) {
    lane.guard.reset();
    lane.context.stop();
    lane.thread.join();
  }
}

void AsyncRuntime::spawn(std::function<void()> task) {
  asio::post(impl_->context, caught(std::move(task)));
}

void AsyncRuntime::spawn_serial(Lane lane, std::function<void()> task) {
  asio::post(impl_->lanes[static_cast<std::size_t>(lane)].context, caught(std::move(task)));
}

bool AsyncRuntime::spawn_blocking(std::function<void()> task) {
  {
    std::lock_guard guard(impl_->blocking_lock);
    ++impl_->blocking_running;
  }
  // finished holds a raw Impl pointer. This is sound because the destructor does not get past its
  // wait while any blocking task is still counted.
  auto finished = [impl = impl_.get()] {
    std::lock_guard guard(impl->blocking_lock);
    --impl->blocking_running;
    impl->blocking_done.notify_all();
  };
  try {
    std::thread([task = std::move(task), finished] {
      (void)run_caught(task);
      finished();
    }).detach();
    return true;
  } catch (const std::system_error& error) {
    // No thread could be made: count the task as ended so that the
    // destructor does not wait for it forever.
    write_log(std::string("no thread for a task: ") + error.what());
    finished();
    return false;
  }
}

void AsyncRuntime::schedule_after(std::chrono::milliseconds delay, std::function<void()> task) {
  // The handler owns a shared_ptr to the timer, which keeps the timer alive until the wait ends.
  // If the wait ends with an error code, the task is skipped.
  auto timer = std::make_shared<asio::steady_timer>(impl_->context, delay);
  timer->async_wait([timer, task = std::move(task)](const std::error_code& error) {
    if (!error) (void)run_caught(task);
  });
}

}  // namespace orvane
