#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/settings/settings.h"

namespace orvane {

// The visible island as the page last reported it, in logical pixels relative
// to the island window's top-left corner.
struct IslandRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const IslandRect&) const = default;
};

// Island state shared by the shell's commands and the island watcher thread.
struct IslandControl {
  std::mutex rect_lock;
  IslandRect rect;
  std::mutex active_lock;
  std::condition_variable wake;
  bool active = false;  // guarded by active_lock
  std::atomic<bool> collapsed{true};
  std::atomic<bool> click_through{false};
  // Where the shell routes clicks by shape: a button held over the window
  // (a drag from another program) widens the input shape to the whole window,
  // so that the drop can land on it.
  std::atomic<bool> whole_window_input{false};
};

// The shell's state lent to commands: the live settings, the island control
// and the pause flag.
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
