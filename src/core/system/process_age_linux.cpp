/*
 * Computes the process age on Linux: the start time from /proc/self/stat, in ticks since boot, is
 * subtracted from CLOCK_BOOTTIME now, both in milliseconds.
 */
#include <ctime>

#include <unistd.h>

#include "core/system/process_age.h"
#include "core/system/process_stat.h"
#include "core/system/small_file.h"

namespace orvane {

std::optional<double> process_age_ms() {
  // The start in clock ticks after boot, beside the boot clock now.
  const auto text = read_small_file("/proc/self/stat", 4096);
  if (!text) return std::nullopt;
  const auto stat = parse_process_stat(*text);
  if (!stat) return std::nullopt;
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  timespec now{};
  if (ticks_per_second <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
  const double now_ms = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1e6;
  // Example: a start of 500 ticks at 100 ticks per second is 5000 ms. With the boot clock at 12000
  // ms, the age is 7000 ms.
  return now_ms -
         static_cast<double>(stat->start_ticks) * 1000.0 / static_cast<double>(ticks_per_second);
}

}  // namespace orvane
