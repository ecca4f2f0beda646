#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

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
// `collapsed`: the window is the 240 x 6 strip, as the page asked with
// "set_collapsed" (the page's `collapsed` too); `active`: the watcher ticks,
// the opposite of `collapsed` from the setup hook on.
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

}  // namespace orvane
