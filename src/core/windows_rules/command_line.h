#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The creation flag that gives a child a console window of its own (the
// login consoles); every other child starts without a window.
inline constexpr std::uint32_t CREATE_NEW_CONSOLE_FLAG = 0x00000010;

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

// Whether the program is a batch file (extension cmd or bat, any case), which
// only the system's command interpreter can start.
bool is_batch_file(const std::filesystem::path& program);

// One argument written so that a batch file receives it unchanged through
// the command interpreter: quoted unless it is made of letters, digits and
// #$*+-./:?@\_ only; quotes doubled; every "%" written as "%%cd:~,%", which
// the interpreter reads back as "%" without expanding a variable.
std::string quote_batch_argument(std::string_view arg);

// The command interpreter's whole line for a batch file and its arguments:
// `cmd.exe /d /e:ON /v:OFF /s /c ""script" args"`. Extensions on (the "%"
// form needs them), delayed expansion off (so "!" stays itself), no AutoRun.
// Refused when an argument holds a line feed, a carriage return or a NUL,
// which would end or cut the line, or when the script path holds a quote or
// ends with a backslash.
std::expected<std::string, std::string> batch_command_line(std::string_view script,
                                                           const std::vector<std::string>& args);

}  // namespace orvane
