/*
 * Builds Windows command lines: quote_windows_argument applies the backslash and quote rules of
 * Windows argument splitting, and quote_batch_argument adds the command interpreter's escaping for
 * .cmd and .bat scripts. windows_command_line and batch_command_line refuse input that the quoting
 * cannot carry, then join the quoted arguments after the program.
 */
#include "core/windows_rules/command_line.h"

#include "core/text/ascii.h"
#include "core/text/path_text.h"

namespace orvane {

std::string quote_windows_argument(std::string_view arg) {
  // Quoting is skipped only for a non-empty argument free of blanks, tabs, line breaks and quotes;
  // an empty one must become "" to survive as an argument.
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
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::expected<std::string, std::string> windows_command_line(std::string_view program,
                                                             const std::vector<std::string>& args) {
  if (program.find('"') != std::string_view::npos) {
    return std::unexpected("the program path holds a double quote");
  }
  // The program is wrapped in quotes without any escaping, which is why a quote inside it is
  // refused above.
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

bool is_batch_file(const std::filesystem::path& program) {
  const std::string extension = ascii_lower(path_to_utf8(program.extension()));
  return extension == ".cmd" || extension == ".bat";
}

std::string quote_batch_argument(std::string_view arg) {
  constexpr std::string_view PLAIN_SYMBOLS = "#$*+-./:?@\\_";
  // A trailing backslash forces quoting, as does any character outside letters, digits and
  // PLAIN_SYMBOLS.
  bool quote = arg.empty() || arg.back() == '\\';
  for (const char c : arg) {
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric && PLAIN_SYMBOLS.find(c) == std::string_view::npos) quote = true;
  }
  std::string out;
  if (quote) out += '"';
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else {
      if (c == '"') {
        // The backslashes before a quote are doubled; a second quote escapes it.
        out.append(backslashes, '\\');
        out += '"';
      } else if (c == '%') {
        // The percent itself is appended after this, so each % comes out as %%cd:~,%.
        out += "%%cd:~,";
      }
      backslashes = 0;
    }
    out += c;
  }
  if (quote) {
    out.append(backslashes, '\\');
    out += '"';
  }
  return out;
}

std::expected<std::string, std::string> batch_command_line(std::string_view script,
                                                           const std::vector<std::string>& args) {
  // A trailing backslash in the script would sit before the closing quote added next, so it is
  // refused along with quotes.
  if (script.find('"') != std::string_view::npos || script.ends_with('\\')) {
    return std::unexpected("the batch file's path cannot be passed to the command interpreter");
  }
  // The outer quote opened here and closed after the loop is the pair that /s makes the
  // interpreter strip, leaving the quoted script and its arguments as written.
  std::string line = "cmd.exe /d /e:ON /v:OFF /s /c \"\"" + std::string(script) + "\"";
  for (const std::string& arg : args) {
    // The three-character view includes the NUL byte, which a plain string literal would end at.
    if (arg.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return std::unexpected(
          "an argument holds a line break or a NUL character, which a batch file cannot receive "
          "unchanged");
    }
    line += ' ';
    line += quote_batch_argument(arg);
  }
  line += '"';
  return line;
}

}  // namespace orvane
