#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A link as one argument of a Windows command line: unchanged without blanks,
// in double quotes (trailing backslashes doubled) with them. A text holding a
// double quote or a control character (line breaks included) could split into
// more arguments and gives nothing.
std::optional<std::string> link_command_argument(std::string_view link);

}  // namespace orvane
