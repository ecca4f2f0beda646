#include "commands/inbox_names.h"
#include "core/text/utf8.h"

namespace orvane {

std::string inbox_file_name(std::string_view dropped_name) {
  return clean_windows_file_name(dropped_name);
}

bool refused_source_path(std::string_view path) { return is_windows_device_path(path); }

std::size_t entry_name_length(std::string_view name) { return utf16_length(name); }

// Links in the inbox are rare here: the time as the system's listing gives it.
std::optional<std::filesystem::file_time_type> entry_modified_time(
    const std::filesystem::path& entry) {
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(entry, error);
  if (error) return std::nullopt;
  return modified;
}

}  // namespace orvane
