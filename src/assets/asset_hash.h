#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvane {

// FNV-1a over the path's bytes: the build-time generator places every asset
// with it, and the lookup finds it again with the same function.
constexpr std::uint64_t asset_path_hash(std::string_view path) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The first slot of a path in an open-addressed table of a power-of-two size;
// a taken slot moves on to the next one.
constexpr std::size_t asset_first_slot(std::string_view path, std::size_t slot_count) {
  return static_cast<std::size_t>(asset_path_hash(path) & (slot_count - 1));
}

}  // namespace orvane
