#include <cstdio>
#include <ctime>
#include <string>

#include <unistd.h>

#include "core/system/process_age.h"

namespace orvane {

std::optional<double> process_age_ms() {
  // The 22nd field of /proc/self/stat: the start in clock ticks after boot.
  // The name (2nd field) may hold blanks, so count from its closing ")".
  std::FILE* file = std::fopen("/proc/self/stat", "r");
  if (file == nullptr) return std::nullopt;
  char buffer[1024];
  const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  const std::string stat(buffer, got);
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  unsigned long long start_ticks = 0;
  // After ")": state, then fields 4 to 21, then the start time.
  if (std::sscanf(stat.c_str() + name_end + 1,
                  " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d "
                  "%llu",
                  &start_ticks) != 1)
    return std::nullopt;
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  timespec now{};
  if (ticks_per_second <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
  const double now_ms = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1e6;
  return now_ms - static_cast<double>(start_ticks) * 1000.0 / static_cast<double>(ticks_per_second);
}

}  // namespace orvane
