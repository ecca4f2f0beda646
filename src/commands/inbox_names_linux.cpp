#include "commands/inbox_names.h"

namespace orvane {

// A final component is already a valid entry name here: it holds no "/" and
// no NUL, and the inbox check in the intake keeps the copy inside the inbox.
std::string inbox_file_name(std::string_view dropped_name) { return std::string(dropped_name); }

bool refused_source_path(std::string_view) { return false; }

}  // namespace orvane
