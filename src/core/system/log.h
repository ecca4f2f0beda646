#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace orvane {

// Appends "YYYY-MM-DD HH:MM:SS message\n" (local time) to orvane.log in the
// local folder. Never fails towards the caller; a line that cannot be written
// is lost. Any thread: each line is one append of its own.
void write_log(std::string message);
void write_log_str(std::string_view message);

// The log line for a given local time, without touching any file.
std::string format_log_line(const std::tm& local_time, std::string_view message);

// The log is deleted before a line is appended once it holds more than this.
inline constexpr std::uintmax_t LOG_SIZE_LIMIT = 1'000'000;

}  // namespace orvane
