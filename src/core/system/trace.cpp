#include "core/system/trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/system/log.h"
#include "core/system/process_age.h"

namespace orvane {
namespace {

// The process's start on the steady clock: the system's record of it where
// there is one (it includes the loader's work before main), else the moment
// the program's statics are set up.
const auto PROCESS_START = [] {
  const auto now = std::chrono::steady_clock::now();
  if (!tracing()) return now;
  const auto age = process_age_ms();
  if (!age || *age < 0) return now;
  return now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double, std::milli>(*age));
}();

}  // namespace

bool tracing() {
  static const bool on = [] {
    const char* value = std::getenv("ORVANE_TRACE");
    return value != nullptr && std::string_view(value) == "1";
  }();
  return on;
}

void trace_point(std::string_view phase) {
  if (!tracing()) return;
  const auto since_start = std::chrono::steady_clock::now() - PROCESS_START;
  const double ms = std::chrono::duration<double, std::milli>(since_start).count();
  char figure[32];
  std::snprintf(figure, sizeof figure, "%.1f", ms);
  write_log("trace " + std::string(phase) + " " + figure + " ms");
}

}  // namespace orvane
