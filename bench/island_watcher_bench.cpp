// The island watcher's CPU use with the pointer still: expanded (a tick every
// 16 ms) and collapsed (blocked on the condition variable). Usage:
//   island_watcher_bench [seconds per phase, default 10]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include <sys/resource.h>

#include "core/island/placement.h"
#include "core/island/watcher.h"
#include "fakes/fake_shell.h"

namespace {

using namespace orvane;

// User plus system CPU time of the whole process, summed over all its threads, so the watcher
// thread's work is counted along with the sleeping main thread's.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The main thread only sleeps during a phase, so nearly all CPU time counted is the watcher's;
// cursor events are counted as the growth of the fake shell's "cursor" list over the phase.
void measure(const char* phase, double seconds, orvane::testing::FakeShell& shell) {
  const std::size_t events_before = shell.events_named("cursor").size();
  const double cpu_before = cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = cpu_seconds() - cpu_before;
  // The share of one core is CPU over wall time, e.g. 0.02 s of CPU over 10.00 s of wall time
  // prints 0.200%.
  std::printf("%-9s wall %.2f s  cpu %.4f s  (%.3f%% of one core)  cursor events %zu\n", phase,
              wall, cpu, 100.0 * cpu / wall, shell.events_named("cursor").size() - events_before);
}

}  // namespace

int main(int argc, char** argv) {
  // std::atof gives 0 for text that is not a number, which makes both phases zero-length.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  orvane::testing::FakeShell shell;
  // One 1920 x 1080 display, the island window at (600, 0) and the pointer held still at (700,
  // 100) for both phases.
  shell.display_list = {Display{std::nullopt, 0, 0, 1920, 1080, 1.0}};
  shell.primary = shell.display_list[0];
  shell.windows["island"].position = {600, 0};
  shell.pointer = PointerPosition{700, 100};

  auto control = std::make_shared<IslandControl>();
  // The control is expanded and active before the watcher starts, so the first phase measures its
  // ticking from the start.
  control->collapsed = false;
  store_island_rect(*control, 260, 0, 200, 40);
  set_island_active(*control, true);
  // The std::jthread requests stop and joins when it is destroyed at the end of main.
  std::jthread watcher = start_island_watcher(shell, control, nullptr, {});

  measure("expanded", seconds, shell);
  set_island_active(*control, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the tick under way end
  measure("collapsed", seconds, shell);
  return 0;
}
