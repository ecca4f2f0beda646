#pragma once

#include <expected>
#include <string>

namespace orvane {

// Success or an error text: the error values the program hands to its callers
// and pages unchanged.
using Status = std::expected<void, std::string>;

inline Status ok() { return {}; }
inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

}  // namespace orvane
