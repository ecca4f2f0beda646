#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// The bytes as UTF-8 text: every invalid sequence (its longest valid-looking
// beginning, or one byte) becomes U+FFFD; valid text comes back unchanged.
std::string to_valid_utf8(std::string_view bytes);

// The number of UTF-16 code units the UTF-8 text takes (an invalid byte counts
// as one unit, as its replacement character would).
std::size_t utf16_length(std::string_view utf8);

// Valid UTF-8 text cut after its first `count` Unicode scalar values.
std::string first_scalars(std::string_view utf8, std::size_t count);

// Bytes from outside (an argument, a name) fit for one line of a terminal:
// in double quotes, with the quote and backslash escaped, the C0 and C1
// controls and DEL written as \n, \r, \t, \xHH or \u00HH, and each byte of an
// invalid UTF-8 sequence as \xHH. Only the first `max_characters` characters
// (an invalid byte counts as one) are shown; a longer text ends in "…"
// after the closing quote.
std::string quoted_for_terminal(std::string_view bytes, std::size_t max_characters);

}  // namespace orvane
