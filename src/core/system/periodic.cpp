/*
 * Provides the real steady clock for repeat_periodically. SteadyClock never stops, so the loop
 * only ends if the tick throws.
 */
#include "core/system/periodic.h"

#include <thread>

namespace orvane {
namespace {

class SteadyClock final : public PeriodicClock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  bool sleep_until(time_point when) override {
    std::this_thread::sleep_until(when);
    return true;
  }
};

}  // namespace

PeriodicClock& steady_periodic_clock() {
  static SteadyClock clock;
  return clock;
}

void repeat_periodically(PeriodicClock& clock, std::chrono::milliseconds first_delay,
                         std::chrono::milliseconds period, Cadence cadence,
                         const std::function<void()>& tick) {
  auto next_tick = clock.now() + first_delay;
  while (clock.sleep_until(next_tick)) {
    // Grid moves the due time before the tick, so a long tick does not shift the grid. With a 100
    // ms period and a 250 ms tick, the ticks due at +100 and +200 follow at once.
    if (cadence == Cadence::Grid) next_tick += period;
    tick();
    if (cadence == Cadence::AfterEachTick) next_tick = clock.now() + period;
  }
}

}  // namespace orvane
