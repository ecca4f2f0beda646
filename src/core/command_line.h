#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The longest command line Windows accepts, in UTF-16 units with its end mark.
inline constexpr std::size_t WINDOWS_COMMAND_LINE_LIMIT = 32767;

// One argument written so that the C runtime's parser on Windows reads it
// back unchanged: quoted when it is empty or holds a blank, a tab or a quote;
// backslashes doubled only where they precede a quote.
std::string quote_windows_argument(std::string_view arg);

// The whole line for a program file that is not a batch file: the program in
// quotes, then each argument quoted. Refused when the program holds a quote or
// an argument holds a NUL, which the line cannot carry.
std::expected<std::string, std::string> windows_command_line(std::string_view program,
                                                             const std::vector<std::string>& args);

}  // namespace orvane
