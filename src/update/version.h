#pragma once

#include <compare>
#include <cstdint>
#include <string_view>

namespace orvane {

// A version as three numbers, compared part by part, major first.
struct VersionTriple {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  auto operator<=>(const VersionTriple&) const = default;
};

// Reads "v1.2.3"-like text leniently: white space at both ends and leading
// lower-case "v"s are dropped; of each of the first three dot-separated parts
// only its leading ASCII digits count; a missing, empty or too large part is 0.
VersionTriple parse_version(std::string_view text);

// Whether the feed's version is newer than the running program's.
bool is_newer_than_running(std::string_view feed_version);

}  // namespace orvane
