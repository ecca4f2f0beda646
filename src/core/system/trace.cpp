#include "core/system/trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/system/log.h"

namespace orvane {
namespace {

// Taken while the program's statics are set up, before main.
const auto PROCESS_START = std::chrono::steady_clock::now();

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
