#pragma once

#include <string>
#include <string_view>

namespace orvane {

// ASCII letters only: every other byte, UTF-8 sequences included, is left as
// it is, whatever the C library's locale says.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ascii_lower(std::string_view text);
// Equal when lower-cased as above.
bool ascii_iequal(std::string_view a, std::string_view b);

}  // namespace orvane
