#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The fatal messages start-up stops with (exit code 101), each printed alone.
// A setup hook that failed.
inline std::string setup_hook_fatal_text(std::string_view error) {
  return "Failed to setup app: error encountered during setup hook: " + std::string(error);
}
// Anything else that stops the application from running.
inline std::string run_fatal_text(std::string_view error) {
  return "error while running Orvane: " + std::string(error);
}

}  // namespace orvane
