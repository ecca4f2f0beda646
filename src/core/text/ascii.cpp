/*
 * Provides locale-free ASCII lower-casing and case-insensitive equality.
 */
#include "core/text/ascii.h"

#include <algorithm>

namespace orvane {

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ascii_lower(c);
  return lower;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  // Strings of different lengths are never equal.
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace orvane
