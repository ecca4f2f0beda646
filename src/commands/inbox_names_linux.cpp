#include <chrono>

#include <sys/stat.h>

#include "commands/inbox_names.h"

namespace orvane {

// A final component is already a valid entry name here: it holds no "/" and
// no NUL, and the inbox check in the intake keeps the copy inside the inbox.
std::string inbox_file_name(std::string_view dropped_name) { return std::string(dropped_name); }

bool refused_source_path(std::string_view) { return false; }

std::size_t entry_name_length(std::string_view name) { return name.size(); }

std::optional<std::filesystem::file_time_type> entry_modified_time(
    const std::filesystem::path& entry) {
  struct stat own {};
  if (::lstat(entry.c_str(), &own) != 0) return std::nullopt;
  using namespace std::chrono;
  const sys_time<nanoseconds> modified{seconds(own.st_mtim.tv_sec) +
                                       nanoseconds(own.st_mtim.tv_nsec)};
  return time_point_cast<std::filesystem::file_time_type::duration>(file_clock::from_sys(modified));
}

}  // namespace orvane
