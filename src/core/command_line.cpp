/*
 * Builds a Windows command line from a program path and arguments, quoting each argument so that
 * standard Windows argument splitting gives it back unchanged.
 */
#include "core/command_line.h"

namespace orvane {

std::string quote_windows_argument(std::string_view arg) {
  // An empty argument needs quotes to remain an argument at all.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(arg);
  }
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote itself escaped.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // Trailing backslashes are doubled so the closing quote stays a quote: `a b\` becomes `"a b\\"`.
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::expected<std::string, std::string> windows_command_line(std::string_view program,
                                                             const std::vector<std::string>& args) {
  // The program is wrapped in quotes without escaping, so a quote inside it cannot be represented.
  if (program.find('"') != std::string_view::npos) {
    return std::unexpected("the program path holds a double quote");
  }
  std::string line = "\"" + std::string(program) + "\"";
  for (const std::string& arg : args) {
    if (arg.find('\0') != std::string::npos) {
      return std::unexpected("an argument holds a NUL character");
    }
    line += ' ';
    line += quote_windows_argument(arg);
  }
  return line;
}

}  // namespace orvane
