/*
 * Computes the process age on Windows as the precise system time now minus the creation time, both
 * as FILETIMEs.
 */
#include <windows.h>

#include "core/system/process_age.h"

namespace orvane {

std::optional<double> process_age_ms() {
  FILETIME created{}, ended{}, kernel{}, user{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return std::nullopt;
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    // Joins the high and low halves into one 64-bit count, so the two times can be subtracted
    // directly.
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  // FILETIME counts 100 ns steps.
  return static_cast<double>(ticks(now) - ticks(created)) / 10000.0;
}

}  // namespace orvane
