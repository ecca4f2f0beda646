#pragma once

#include <string_view>

namespace orvane {

// The UTF-8 text without the white space (ASCII blanks, tabs, line breaks and
// Unicode's other white-space characters) at both ends.
std::string_view trim_white_space(std::string_view text);
// The same at the start only.
std::string_view trim_white_space_start(std::string_view text);

}  // namespace orvane
