#include "core/system/async_runtime.h"

#include <atomic>
#include <future>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_env.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

TEST(AsyncRuntime, BlockingWorkDoesNotStallTheWorkers) {
  AsyncRuntime runtime(2);
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<int> blocked{0};
  for (int i = 0; i < 6; ++i) {
    runtime.spawn_blocking([&, released] {
      ++blocked;
      released.wait();
    });
  }
  std::promise<void> ran;
  runtime.spawn([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
  release.set_value();
}

TEST(AsyncRuntime, TimersFireInDelayOrder) {
  AsyncRuntime runtime(2);
  std::mutex lock;
  std::vector<int> order;
  std::latch done(3);
  for (int delay : {60, 20, 40}) {
    runtime.schedule_after(std::chrono::milliseconds(delay), [&, delay] {
      {
        std::lock_guard guard(lock);
        order.push_back(delay);
      }
      done.count_down();
    });
  }
  done.wait();
  EXPECT_EQ(order, (std::vector<int>{20, 40, 60}));
}

TEST(AsyncRuntime, SerialTasksRunOneAfterAnotherInOrderOffTheCallingThread) {
  AsyncRuntime runtime(2);
  std::mutex lock;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::atomic<bool> on_caller{false};
  const auto caller = std::this_thread::get_id();
  std::latch done(8);
  for (int i = 0; i < 8; ++i) {
    runtime.spawn_serial([&, i] {
      most = std::max(most.load(), ++running);
      if (std::this_thread::get_id() == caller) on_caller = true;
      // Later tasks would overtake a slow early one on a pool.
      std::this_thread::sleep_for(std::chrono::milliseconds(8 - i));
      {
        std::lock_guard guard(lock);
        order.push_back(i);
      }
      --running;
      done.count_down();
    });
  }
  done.wait();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(most.load(), 1);
  EXPECT_FALSE(on_caller);
}

TEST(AsyncRuntime, ATaskThatThrowsIsLoggedAndEndsNothing) {
  testing::DataFolders folders;
  {
    AsyncRuntime runtime(1);
    std::latch thrown(4);
    const auto throwing = [&thrown](const char* where) {
      return [&thrown, where] {
        thrown.count_down();
        throw std::runtime_error(where);
      };
    };
    runtime.spawn(throwing("spawned"));
    runtime.spawn_serial(throwing("serial"));
    EXPECT_TRUE(runtime.spawn_blocking(throwing("blocking")));
    runtime.schedule_after(1ms, throwing("timer"));
    thrown.wait();

    // The worker and the serial lane still run what comes next.
    std::latch after(2);
    runtime.spawn([&] { after.count_down(); });
    runtime.spawn_serial([&] { after.count_down(); });
    after.wait();
  }
  const std::string log = testing::read_file(folders.local() / "Orvane" / "orvane.log");
  for (const char* where : {"spawned", "serial", "blocking", "timer"}) {
    EXPECT_NE(log.find(std::string("task failed: ") + where + "\n"), std::string::npos) << where;
  }
}

TEST(AsyncRuntime, DestructionWaitsForBlockingWork) {
  std::atomic<bool> finished{false};
  {
    AsyncRuntime runtime(1);
    runtime.spawn_blocking([&] {
      std::this_thread::sleep_for(50ms);
      finished = true;
    });
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace orvane
