#include "update/update_loop.h"

#include "core/system/log.h"

namespace orvane {

void run_daily_check(UpdateApp& app, Shared& shared) {
  bool wanted = false;
  {
    std::lock_guard guard(shared.settings_lock);
    wanted = shared.settings.checkUpdates;
  }
  if (!wanted || shared.paused.load()) return;
  if (auto checked = check_for_update(app, true); !checked) {
    write_log("update check: " + checked.error());
  }
}

namespace {

void schedule_check(AsyncRuntime& runtime, UpdateApp& app, Shared& shared, UpdateLoopTiming timing,
                    std::chrono::milliseconds delay) {
  runtime.schedule_after(delay, [&runtime, &app, &shared, timing] {
    // The request may block for its whole time-out: not on a worker.
    // Whatever this check meets, thrown or without a thread, the next one is due.
    const bool started = runtime.spawn_blocking([&runtime, &app, &shared, timing] {
      (void)run_caught([&] { run_daily_check(app, shared); });
      schedule_check(runtime, app, shared, timing, timing.period);
    });
    if (!started) schedule_check(runtime, app, shared, timing, timing.period);
  });
}

}  // namespace

void start_update_loop(AsyncRuntime& runtime, UpdateApp& app, Shared& shared,
                       UpdateLoopTiming timing) {
  schedule_check(runtime, app, shared, timing, timing.first_delay);
}

}  // namespace orvane
