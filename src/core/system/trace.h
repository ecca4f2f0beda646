#pragma once

#include <string_view>

namespace orvane {

// Start-up and chat timing, for the benches: with ORVANE_TRACE=1 in the
// environment each call appends "trace {phase} {ms} ms" to the log, the
// milliseconds counted from the process's start. Costs one flag test when off.
// Any thread.
void trace_point(std::string_view phase);

// Whether tracing is on (read once).
bool tracing();

}  // namespace orvane
