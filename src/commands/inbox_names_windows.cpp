#include "commands/inbox_names.h"

namespace orvane {

std::string inbox_file_name(std::string_view dropped_name) {
  return clean_windows_file_name(dropped_name);
}

bool refused_source_path(std::string_view path) { return is_windows_device_path(path); }

}  // namespace orvane
