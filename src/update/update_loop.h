#pragma once

#include <chrono>

#include "core/desktop/shared_state.h"
#include "core/system/async_runtime.h"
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

// The daily check: after the first delay and then once a period, unless the
// checkUpdates setting is off or the program is paused at that moment, runs
// the check with its dialog and logs "update check: {err}" when it fails.
// Never ends; the runtime, the app and the shared state must outlive it.
void start_update_loop(AsyncRuntime& runtime, UpdateApp& app, Shared& shared,
                       UpdateLoopTiming timing = {});

}  // namespace orvane
