#pragma once

#include <chrono>
#include <functional>

namespace orvane {

// The time of periodic work: the steady clock in the program, a clock the
// test moves in tests.
class PeriodicClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~PeriodicClock() = default;
  virtual time_point now() = 0;
  // Returns once the time has come (at once for a time past); false when the
  // clock has stopped, which only a test's clock does.
  virtual bool sleep_until(time_point when) = 0;
};

// The steady clock. Any thread.
PeriodicClock& steady_periodic_clock();

// When the ticks after the first one fall due.
enum class Cadence {
  // On the grid first delay + k × period: a tick that comes late (a long
  // tick, a busy machine) is followed at once by the ones that fell due
  // meanwhile.
  Grid,
  // One period after the end of the tick before.
  AfterEachTick,
};

// Periodic work: the tick after the first delay, then one a period by the
// cadence, until the clock stops; never for a clock that does not. Blocks
// its thread.
void repeat_periodically(PeriodicClock& clock, std::chrono::milliseconds first_delay,
                         std::chrono::milliseconds period, Cadence cadence,
                         const std::function<void()>& tick);

}  // namespace orvane
