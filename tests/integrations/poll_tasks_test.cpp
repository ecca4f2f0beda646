#include "integrations/poll_tasks.h"

#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "integrations/check_fixture.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::seconds;

// A clock the test drives: sleeping moves it forward at once, actions set for
// a time run as it passes them, and it stops at the horizon. Any thread.
class FakePollClock final : public PeriodicClock {
 public:
  explicit FakePollClock(Seconds horizon) : horizon_(start_ + horizon) {}

  time_point now() override {
    std::lock_guard guard(lock_);
    return now_;
  }
  bool sleep_until(time_point when) override {
    std::unique_lock held(lock_);
    if (std::max(now_, when) > horizon_) return false;
    while (!actions_.empty() && actions_.begin()->first <= when) {
      now_ = std::max(now_, actions_.begin()->first);
      auto action = std::move(actions_.begin()->second);
      actions_.erase(actions_.begin());
      held.unlock();
      action();
      held.lock();
    }
    now_ = std::max(now_, when);
    return true;
  }

  void at(Seconds since_start, std::function<void()> action) {
    std::lock_guard guard(lock_);
    actions_.emplace(start_ + since_start, std::move(action));
  }
  // Time a check takes.
  void pass(Seconds taken) {
    std::lock_guard guard(lock_);
    now_ += taken;
  }
  Seconds since_start() {
    std::lock_guard guard(lock_);
    return std::chrono::duration_cast<Seconds>(now_ - start_);
  }

 private:
  std::mutex lock_;
  time_point start_{};
  time_point now_ = start_;
  time_point horizon_;
  std::multimap<time_point, std::function<void()>> actions_;
};

class PollTasks : public CheckFixture {
 protected:
  PollTasks() { context.shared = &shared; }

  // The times at which the row's check ran, within the horizon.
  std::vector<Seconds> run_times(std::string_view id, Seconds horizon, Seconds each_takes = 0s) {
    const auto row = *std::ranges::find(POLL_SCHEDULE, id, &PollRow::id);
    FakePollClock clock(horizon);
    for (auto& [when, action] : actions) clock.at(when, action);
    std::vector<Seconds> times;
    poll_integration(context, clock, row.id, row.first_delay, row.period, [&](IntegrationContext&) {
      times.push_back(clock.since_start());
      clock.pass(each_takes);
    });
    return times;
  }

  Shared shared{default_settings(), std::make_shared<IslandControl>()};
  std::vector<std::pair<Seconds, std::function<void()>>> actions;
};

// A clock of its own for each thread, starting when the thread starts and
// moved on by its own sleeps only, stopping at the horizon: every task
// started runs through its own ticks, whatever the order of the threads.
class ClockPerThread final : public PeriodicClock {
 public:
  explicit ClockPerThread(Seconds horizon) : horizon_(time_point{} + horizon) {}
  time_point now() override { return thread_now(); }
  bool sleep_until(time_point when) override {
    if (when > horizon_) return false;
    thread_now() = std::max(thread_now(), when);
    return true;
  }

 private:
  static time_point& thread_now() {
    thread_local time_point now{};
    return now;
  }
  time_point horizon_;
};

// Each integration, activated alone among the started tasks, has its own
// service asked on its own grid: its first delay, then once a period.
TEST_F(PollTasks, EachIntegrationChecksItsServiceOnItsOwnSchedule) {
  for (const char* key : {"n8n-api-key", "vercel-token", "stripe-api-key", "resend-api-key",
                          "github-token", "calcom-api-key", "notion-api-key"}) {
    store(key, "k");
  }
  store("n8n-url", "https://n8n.example.com");
  const struct {
    std::string_view id;
    std::string_view service;
    int first_delay;
    int period;
  } cases[] = {
      {"integration_n8n", "https://n8n.example.com", 3, 15},
      {"integration_vercel", "https://api.vercel.com", 5, 30},
      {"integration_stripe", "https://api.stripe.com", 6, 30},
      {"integration_resend", "https://api.resend.com", 6, 60},
      {"integration_github", "https://api.github.com", 7, 300},
      {"integration_calcom", "https://api.cal.com", 8, 300},
      {"integration_notion", "https://api.notion.com", 9, 300},
  };
  constexpr int HORIZON = 620;
  for (const auto& c : cases) {
    shared.settings.activeIntegrations = {std::string(c.id)};
    ClockPerThread clock{Seconds(HORIZON)};
    std::mutex lock;
    std::map<std::string, std::set<int>> asked;  // the seconds at which each service was asked
    http.handle([&](const HttpRequest& request) -> std::optional<HttpResult> {
      const std::size_t host_end = request.url.find('/', request.url.find("://") + 3);
      const auto at = std::chrono::duration_cast<Seconds>(clock.now().time_since_epoch());
      std::lock_guard guard(lock);
      asked[request.url.substr(0, host_end)].insert(static_cast<int>(at.count()));
      return std::nullopt;  // no connection
    });
    {
      AsyncRuntime runtime(1);
      start_poll_tasks(context, runtime, clock);
    }  // the runtime waits for the tasks to end
    std::set<int> expected;
    for (int at = c.first_delay; at <= HORIZON; at += c.period) expected.insert(at);
    EXPECT_EQ(asked.size(), 1u) << c.id;
    EXPECT_EQ(asked[std::string(c.service)], expected) << c.id;
  }
}

TEST_F(PollTasks, ActiveIntegrationsRunOnTheirGrid) {
  EXPECT_EQ(run_times("integration_n8n", 40s), (std::vector<Seconds>{3s, 18s, 33s}));
  EXPECT_EQ(run_times("integration_github", 700s), (std::vector<Seconds>{7s, 307s, 607s}));
}

TEST_F(PollTasks, AnInactiveIntegrationNeverRunsOnItsOwn) {
  EXPECT_TRUE(run_times("integration_calcom", 2000s).empty());
  EXPECT_TRUE(run_times("integration_stripe", 2000s).empty());
}

TEST_F(PollTasks, ASavedActivationCountsFromTheNextTick) {
  actions.emplace_back(100s, [this] {
    std::lock_guard guard(shared.settings_lock);
    shared.settings.activeIntegrations.push_back("integration_calcom");
  });
  EXPECT_EQ(run_times("integration_calcom", 700s), (std::vector<Seconds>{308s, 608s}));
}

TEST_F(PollTasks, IdsAreComparedByteForByte) {
  shared.settings.activeIntegrations = {"Integration_n8n", "integration_n8n "};
  EXPECT_TRUE(run_times("integration_n8n", 100s).empty());
  EXPECT_FALSE(integration_active(context, "integration_n8n"));
  context.shared = nullptr;
  EXPECT_FALSE(integration_active(context, "integration_resend"));
}

TEST_F(PollTasks, PausedTicksAreSkippedAndNotMadeUp) {
  actions.emplace_back(10s, [this] { shared.paused.store(true); });
  actions.emplace_back(40s, [this] { shared.paused.store(false); });
  EXPECT_EQ(run_times("integration_n8n", 70s), (std::vector<Seconds>{3s, 48s, 63s}));
}

TEST_F(PollTasks, TicksThatFellDueDuringALongCheckFollowAtOnce) {
  // Each check takes 40 s: the ticks of 18 and 33 s come right after the
  // first check, and the task then stays on its grid of 3 + 15k.
  EXPECT_EQ(run_times("integration_n8n", 125s, 40s), (std::vector<Seconds>{3s, 43s, 83s, 123s}));
  EXPECT_EQ(run_times("integration_n8n", 50s, 0s), (std::vector<Seconds>{3s, 18s, 33s, 48s}));
  // One slow check only: the missed ticks burst, then the grid again.
  std::vector<Seconds> times;
  FakePollClock clock(70s);
  bool first = true;
  poll_integration(context, clock, "integration_n8n", 3s, 15s, [&](IntegrationContext&) {
    times.push_back(clock.since_start());
    if (std::exchange(first, false)) clock.pass(40s);
  });
  EXPECT_EQ(times, (std::vector<Seconds>{3s, 43s, 43s, 48s, 63s}));
}

TEST_F(PollTasks, ARefreshRunsTheCheckEvenWhilePausedOrInactive) {
  shared.paused.store(true);
  shared.settings.activeIntegrations.clear();
  store("github-token", "k");
  refresh_integration(context, "integration_github");
  EXPECT_EQ(http.sent_urls().front(), "https://api.github.com/user");

  const auto before = http.sent().size();
  for (const std::string_view other : {"integration_claude", "", "INTEGRATION_GITHUB"}) {
    refresh_integration(context, other);
  }
  EXPECT_EQ(http.sent().size(), before);
  EXPECT_TRUE(payloads().empty());  // the GitHub request failed to connect: no event
}

// A clock that stands still and stops after the given time: every task of
// the schedule gets exactly its first tick, whatever the threads' order.
class FirstTickClock final : public PeriodicClock {
 public:
  time_point now() override { return {}; }
  bool sleep_until(time_point when) override { return when <= time_point{} + 10s; }
};

TEST_F(PollTasks, StartingTheTasksRunsEachActiveCheck) {
  store("vercel-token", "k");
  store("calcom-api-key", "k");
  FirstTickClock clock;
  {
    AsyncRuntime runtime(1);
    start_poll_tasks(context, runtime, clock);
  }  // the runtime waits for the tasks to end
  EXPECT_EQ(http.sent_urls(),
            std::vector<std::string>{"https://api.vercel.com/v6/deployments?limit=5"});
}

}  // namespace
}  // namespace orvane::testing
