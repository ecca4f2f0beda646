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

}  // namespace orvane
