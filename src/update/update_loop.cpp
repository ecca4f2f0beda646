/*
 * Runs the update check with its dialog on a blocking thread, repeated by the periodic clock,
 * after reading the checkUpdates setting under its lock and the paused flag.
 */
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

void start_update_loop(AsyncRuntime& runtime, UpdateApp& app, Shared& shared,
                       UpdateLoopTiming timing, PeriodicClock& clock) {
  // The request may block for its whole time-out: not on a worker.
  const bool started = runtime.spawn_blocking([&app, &shared, &clock, timing] {
    repeat_periodically(clock, timing.first_delay, timing.period, Cadence::AfterEachTick,
                        [&] { (void)run_caught([&] { run_daily_check(app, shared); }); });
  });
  // With no thread started, the whole start is scheduled again a period later with the same
  // references, so it repeats until a spawn succeeds.
  if (!started) {
    runtime.schedule_after(timing.period, [&runtime, &app, &shared, &clock, timing] {
      start_update_loop(runtime, app, shared, timing, clock);
    });
  }
}

}  // namespace orvane
