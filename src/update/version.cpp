#include "update/version.h"

#include <array>
#include <charconv>

#include "core/identity/identity.h"
#include "core/text/white_space.h"

namespace orvane {
namespace {

// The number the part's leading digits spell; 0 when there are none or when
// they do not fit in 64 bits.
std::uint64_t leading_number(std::string_view part) {
  std::size_t digits = 0;
  while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') ++digits;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + digits, value);
  (void)end;
  return error == std::errc() ? value : 0;
}

}  // namespace

VersionTriple parse_version(std::string_view text) {
  text = trim_white_space(text);
  while (text.starts_with('v')) text.remove_prefix(1);

  std::array<std::uint64_t, 3> parts{};
  for (std::uint64_t& part : parts) {
    const std::size_t dot = text.find('.');
    part = leading_number(text.substr(0, dot));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return {parts[0], parts[1], parts[2]};
}

bool is_newer_than_running(std::string_view feed_version) {
  return parse_version(feed_version) > parse_version(APP_VERSION);
}

}  // namespace orvane
