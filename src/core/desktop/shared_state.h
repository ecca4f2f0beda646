#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "core/island/island_control.h"
#include "core/settings/settings.h"

namespace orvane {

// The state lent to the commands under the name "shared": the live settings,
// the island control and the pause flag.
struct Shared {
  explicit Shared(Settings loaded, std::shared_ptr<IslandControl> control)
      : island(std::move(control)), settings(std::move(loaded)) {}

  std::shared_ptr<IslandControl> island;
  std::mutex settings_lock;
  Settings settings;  // guarded by settings_lock
  // Set by "set_paused"; the pollers and the update loop skip their work while
  // it is set.
  std::atomic<bool> paused{false};

  Settings settings_copy() {
    std::lock_guard guard(settings_lock);
    return settings;
  }
};

}  // namespace orvane
