#include "core/system/periodic.h"

#include <vector>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::seconds;

// Sleeping moves the clock on at once, a tick moves it by the time the tick
// takes; it stops at the horizon. One thread.
class SteppedClock final : public PeriodicClock {
 public:
  explicit SteppedClock(Seconds horizon) : horizon_(time_point{} + horizon) {}
  time_point now() override { return now_; }
  bool sleep_until(time_point when) override {
    if (std::max(now_, when) > horizon_) return false;
    now_ = std::max(now_, when);
    return true;
  }
  void pass(Seconds taken) { now_ += taken; }
  Seconds since_start() const { return std::chrono::duration_cast<Seconds>(now_ - time_point{}); }

 private:
  time_point now_{};
  time_point horizon_;
};

// The times of the ticks when each takes the given time, within the horizon.
std::vector<Seconds> tick_times(Cadence cadence, Seconds each_takes, Seconds horizon) {
  SteppedClock clock(horizon);
  std::vector<Seconds> times;
  repeat_periodically(clock, 3s, 15s, cadence, [&] {
    times.push_back(clock.since_start());
    clock.pass(each_takes);
  });
  return times;
}

TEST(Periodic, TheGridKeepsItsTimesAndAnAfterEachTickCadenceCountsFromTheEnd) {
  EXPECT_EQ(tick_times(Cadence::Grid, 0s, 50s), (std::vector<Seconds>{3s, 18s, 33s, 48s}));
  EXPECT_EQ(tick_times(Cadence::AfterEachTick, 0s, 50s), (std::vector<Seconds>{3s, 18s, 33s, 48s}));
  // Ticks of 10 s: the grid stays on 3 + 15k, the other cadence drifts by them.
  EXPECT_EQ(tick_times(Cadence::Grid, 10s, 50s), (std::vector<Seconds>{3s, 18s, 33s, 48s}));
  EXPECT_EQ(tick_times(Cadence::AfterEachTick, 10s, 80s),
            (std::vector<Seconds>{3s, 28s, 53s, 78s}));
  // A tick longer than the period: the grid makes up the missed ticks at once.
  EXPECT_EQ(tick_times(Cadence::Grid, 40s, 125s), (std::vector<Seconds>{3s, 43s, 83s, 123s}));
  EXPECT_EQ(tick_times(Cadence::AfterEachTick, 40s, 125s), (std::vector<Seconds>{3s, 58s, 113s}));
}

}  // namespace
}  // namespace orvane
