#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

// What the program reads of a Linux /proc/<pid>/stat line.
struct ProcessStat {
  char state;  // 'R', 'S', 'Z' (ended, not yet reaped), ...
  std::int64_t parent;
  std::int64_t group;
  std::int64_t session;
  // Clock ticks from the boot: with the id, names one process for good.
  std::uint64_t start_ticks;
};

// The fields of the line, or none when it is not such a line. The name in
// parentheses may hold anything: the last ")" ends it.
std::optional<ProcessStat> parse_process_stat(std::string_view line);

}  // namespace orvane
