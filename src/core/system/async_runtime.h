#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace orvane {

// Runs the task; an exception that escapes it is logged as "task failed:
// {what}" and not thrown on. False when the task threw. Any thread.
bool run_caught(const std::function<void()>& task);

// The serial lanes: the copies of dropped files, and the calls of the
// credential store for the key commands.
enum class Lane { Files, Keys };

// The async runtime: a small pool of worker threads with timers for short
// tasks (command bodies), threads of their own for work that blocks for long
// (child processes, network requests, the periodic checks), so that a blocked
// task never stalls the workers, and serial lanes for work whose order
// matters, each on a thread of its own, so that a slow copy never holds a key
// command. Nothing is cancelled; the destructor waits for running work to
// end. What a task throws is caught and logged: no task ends the program.
// Every member: any thread.
class AsyncRuntime {
 public:
  explicit AsyncRuntime(unsigned workers = 4);
  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;
  ~AsyncRuntime();

  // Runs a short task on a worker.
  void spawn(std::function<void()> task);
  // Runs a task that may block for long on a thread of its own. False when no
  // thread could be started: the task does not run, and the caller answers.
  bool spawn_blocking(std::function<void()> task);
  // Runs a task on the lane: its thread runs the lane's tasks one after
  // another, in the order they were given.
  void spawn_serial(Lane lane, std::function<void()> task);
  // Runs a short task on a worker once the delay has passed.
  void schedule_after(std::chrono::milliseconds delay, std::function<void()> task);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvane
