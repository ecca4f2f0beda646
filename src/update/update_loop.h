#pragma once

#include <chrono>

#include "core/desktop/shared_state.h"
#include "core/system/async_runtime.h"
#include "core/system/periodic.h"
#include "update/update_check.h"

namespace orvane {

struct UpdateLoopTiming {
  std::chrono::milliseconds first_delay = std::chrono::seconds(20);
  // Counted from the end of one check to the start of the next.
  std::chrono::milliseconds period = std::chrono::hours(24);
};

// One daily tick: the check with its dialog when the checkUpdates setting is
// on and the program is not paused, both read now; a failure is logged as
// "update check: {err}". Blocks on the network.
void run_daily_check(UpdateApp& app, Shared& shared);

// The daily check on a thread of its own: the daily tick after the first
// delay and then a period after the end of each (Cadence::AfterEachTick);
// whatever one tick meets, thrown or not, the next one is due. When no thread
// can be started, it tries again a period later. Ends only when the clock
// stops; the runtime, the app, the shared state and the clock must outlive it.
void start_update_loop(AsyncRuntime& runtime, UpdateApp& app, Shared& shared,
                       UpdateLoopTiming timing = {},
                       PeriodicClock& clock = steady_periodic_clock());

}  // namespace orvane
