/*
 * Turns a link into one Windows command-line argument. It is refused on a quote or a control byte,
 * and quoted only when it is empty or holds a space, with trailing backslashes doubled inside the
 * quotes.
 */
#include "core/windows_rules/link_argument.h"

namespace orvane {

std::optional<std::string> link_command_argument(std::string_view link) {
  bool needs_quotes = link.empty();
  for (const char c : link) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || byte < 0x20 || byte == 0x7f) return std::nullopt;
    if (c == ' ') needs_quotes = true;
  }
  if (!needs_quotes) return std::string(link);
  std::string quoted = "\"";
  quoted += link;
  // Backslashes right before the closing quote would escape it.
  std::size_t trailing = 0;
  for (auto it = link.rbegin(); it != link.rend() && *it == '\\'; ++it) ++trailing;
  quoted.append(trailing, '\\');
  quoted += '"';
  return quoted;
}

}  // namespace orvane
