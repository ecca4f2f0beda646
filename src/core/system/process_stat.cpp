/*
 * Reads the fields that follow the last ")" of a stat line, separated by spaces.
 */
#include "core/system/process_stat.h"

#include <sstream>
#include <string>

namespace orvane {

std::optional<ProcessStat> parse_process_stat(std::string_view line) {
  // pid (name) state ppid pgrp session ... starttime (the 22nd field).
  const std::size_t end = line.rfind(')');
  // end + 2 skips ") ". The check requires at least the space, the state and one more character.
  if (end == std::string_view::npos || end + 4 > line.size()) return std::nullopt;
  std::istringstream rest{std::string(line.substr(end + 2))};
  ProcessStat stat{'?', 0, 0, 0, 0};
  rest >> stat.state >> stat.parent >> stat.group >> stat.session;
  // Skips fields 7 to 21, fifteen in all, so the next read is field 22.
  for (int field = 7; field < 22 && rest; ++field) {
    std::string skipped;
    rest >> skipped;
  }
  rest >> stat.start_ticks;
  // Any failed read earlier leaves the stream failed too.
  if (!rest) return std::nullopt;
  return stat;
}

}  // namespace orvane
