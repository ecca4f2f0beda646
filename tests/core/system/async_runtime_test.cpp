/*
 * Tests AsyncRuntime, which runs work of four kinds: tasks on a pool of workers whose count is
 * given to the constructor, blocking work, delayed timers, and serial lanes named by `Lane`. The
 * tests show that blocking work does not take the workers, and that each lane runs its tasks one
 * at a time, in order, on its own thread. A throwing task is logged and the runtime keeps working.
 * Destruction waits for blocking work, so each test releases its waits before the runtime goes out
 * of scope.
 */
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

// Six blocking tasks wait while only two workers exist. A spawned task must still run within 5
// seconds.
TEST(AsyncRuntime, BlockingWorkDoesNotStallTheWorkers) {
  AsyncRuntime runtime(2);
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<int> blocked{0};
  for (int i = 0; i < 6; ++i) {
    // Each task captures its own copy of the shared_future, so every thread waits on a copy of its
    // own.
    runtime.spawn_blocking([&, released] {
      ++blocked;
      released.wait();
    });
  }
  std::promise<void> ran;
  runtime.spawn([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
  // Without this the blocking tasks never end, and the runtime's destructor would wait for them.
  release.set_value();
}

TEST(AsyncRuntime, TimersFireInDelayOrder) {
  AsyncRuntime runtime(2);
  std::mutex lock;
  std::vector<int> order;
  std::latch done(3);
  // Scheduled as 60, 20, 40; they must fire as 20, 40, 60.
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

// Task i sleeps 8-i ms, so earlier tasks are the slowest. A pool would finish them out of order;
// the lane must keep 0..7 with at most one running at a time.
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
    runtime.spawn_serial(Lane::Files, [&, i] {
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

// A long copy on the files' lane never holds the keys' lane.
TEST(AsyncRuntime, EachLaneHasAThreadOfItsOwn) {
  // One worker. The Files task holds its lane until released, and the Keys task must run
  // meanwhile.
  AsyncRuntime runtime(1);
  std::promise<void> copy_may_end;
  std::shared_future<void> copy_ends = copy_may_end.get_future().share();
  std::latch copying(1), key_done(1), copy_done(1);
  runtime.spawn_serial(Lane::Files, [&] {
    copying.count_down();
    copy_ends.wait();
    copy_done.count_down();
  });
  copying.wait();
  runtime.spawn_serial(Lane::Keys, [&] { key_done.count_down(); });
  // The copy stays held until the key's task has run.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Polls up to 10 seconds, so a lane that shares the thread shows as a failed check before the
  // copy is released.
  while (!key_done.try_wait() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(key_done.try_wait());
  copy_may_end.set_value();
  copy_done.wait();
  key_done.wait();
}

TEST(AsyncRuntime, ATaskThatThrowsIsLoggedAndEndsNothing) {
  // Made before the runtime, so the log goes to the temporary local folder.
  testing::DataFolders folders;
  {
    // The inner scope ends the runtime before the log is read, so all logging is done.
    AsyncRuntime runtime(1);
    // Counts the four throws, one from each kind of work.
    std::latch thrown(4);
    const auto throwing = [&thrown](const char* where) {
      return [&thrown, where] {
        thrown.count_down();
        throw std::runtime_error(where);
      };
    };
    runtime.spawn(throwing("spawned"));
    runtime.spawn_serial(Lane::Files, throwing("serial"));
    EXPECT_TRUE(runtime.spawn_blocking(throwing("blocking")));
    runtime.schedule_after(1ms, throwing("timer"));
    thrown.wait();

    // The worker and the serial lane still run what comes next.
    std::latch after(2);
    runtime.spawn([&] { after.count_down(); });
    runtime.spawn_serial(Lane::Files, [&] { after.count_down(); });
    after.wait();
  }
  const std::string log = testing::read_file(folders.local() / "Orvane" / "orvane.log");
  for (const char* where : {"spawned", "serial", "blocking", "timer"}) {
    // Each failure is logged as "task failed: " followed by the exception's text and a newline.
    EXPECT_NE(log.find(std::string("task failed: ") + where + "\n"), std::string::npos) << where;
  }
}

// The runtime's destructor must wait out the 50 ms of blocking work.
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
