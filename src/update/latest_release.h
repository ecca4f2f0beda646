#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace orvane {

// One record of the update feed.
struct Release {
  std::string version;
  std::string url;
  std::string notes;
  bool operator==(const Release&) const = default;
};

// The newest release the update check found, or none.
struct Latest {
  std::mutex lock;
  std::optional<Release> release;  // guarded by lock
};

}  // namespace orvane
