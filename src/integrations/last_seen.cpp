/*
 * Changes are detected by a map update under the lock, with the comparison made after it is
 * released.
 */
#include "integrations/last_seen.h"

#include <optional>
#include <utility>

namespace orvane {

bool LastSeen::note_change(std::string_view key, std::string value) {
  std::optional<std::string> before;
  {
    std::lock_guard guard(lock_);
    auto found = seen_.find(key);
    if (found == seen_.end()) {
      seen_.emplace(std::string(key), value);
    } else {
      before = std::exchange(found->second, value);
    }
  }
  // Example: "a", then "a", then "b" under one key answer false, false, true.
  return before && *before != value;
}

}  // namespace orvane
