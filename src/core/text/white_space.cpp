/*
 * Trims white space by repeatedly measuring one white-space character at an end and dropping its
 * bytes until none is found there.
 */
#include "core/text/white_space.h"

namespace orvane {
namespace {

constexpr std::string_view ASCII_SPACES = " \t\n\v\f\r";
// Unicode's other white-space characters, as UTF-8.
constexpr std::string_view WIDE_SPACES[] = {"\u0085", "\u00A0", "\u1680", "\u2000", "\u2001",
                                            "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
                                            "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
                                            "\u2029", "\u202F", "\u205F", "\u3000"};

std::size_t space_at_start(std::string_view text) {
  if (text.empty()) return 0;
  // A single ASCII byte is checked first; a wide space matches only by its whole UTF-8 encoding,
  // so a lone byte of one is never removed.
  if (ASCII_SPACES.find(text.front()) != std::string_view::npos) return 1;
  for (const std::string_view space : WIDE_SPACES) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t space_at_end(std::string_view text) {
  if (text.empty()) return 0;
  if (ASCII_SPACES.find(text.back()) != std::string_view::npos) return 1;
  for (const std::string_view space : WIDE_SPACES) {
    if (text.ends_with(space)) return space.size();
  }
  return 0;
}

}  // namespace

std::string_view trim_white_space_start(std::string_view text) {
  while (const std::size_t n = space_at_start(text)) text.remove_prefix(n);
  return text;
}

std::string_view trim_white_space(std::string_view text) {
  // The start is trimmed first, so text that is all white space is already empty when the end is
  // checked.
  text = trim_white_space_start(text);
  while (const std::size_t n = space_at_end(text)) text.remove_suffix(n);
  return text;
}

}  // namespace orvane
