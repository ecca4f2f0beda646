#include "core/text/json_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orvane {

// Digits from the shortest round-trip form, laid out as decimal notation for
// exponents that keep the number short and scientific ("1e30", "1.5e-7")
// otherwise; a whole decimal number always ends in ".0".
std::string format_json_number(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string text(buffer, end);
  std::string sign;
  if (!text.empty() && text[0] == '-') {
    sign = "-";
    text.erase(0, 1);
  }
  const auto e_at = text.find('e');
  std::string digits = text.substr(0, e_at);
  const int exponent = std::atoi(text.c_str() + e_at + 1);
  if (const auto dot = digits.find('.'); dot != std::string::npos) digits.erase(dot, 1);
  // value = 0.d1d2...dn x 10^kk
  const int length = static_cast<int>(digits.size());
  const int kk = exponent + 1;
  std::string out = sign;
  if (kk >= length && kk <= 16) {
    out += digits + std::string(static_cast<size_t>(kk - length), '0') + ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<size_t>(kk)) + "." + digits.substr(static_cast<size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0." + std::string(static_cast<size_t>(-kk), '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (length > 1) out += "." + digits.substr(1);
    out += "e" + std::to_string(kk - 1);
  }
  return out;
}

}  // namespace orvane
