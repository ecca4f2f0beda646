#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace orvane {

// Counts the presses of the left button the window system reports, on a
// connection of its own, so that a press released before anyone samples the
// button still shows. Any thread; one caller at a time.
class ButtonPresses {
 public:
  ButtonPresses();
  ~ButtonPresses();
  ButtonPresses(const ButtonPresses&) = delete;
  ButtonPresses& operator=(const ButtonPresses&) = delete;

  // The left-button presses reported since the first call; none where the
  // window system reports no presses to a program that holds no grab.
  std::optional<std::uint64_t> left_presses();

 private:
  struct Connection;
  std::mutex lock_;
  std::unique_ptr<Connection> connection_;  // guarded by lock_, opened at first use
  bool unavailable_ = false;                // guarded by lock_
  std::uint64_t count_ = 0;                 // guarded by lock_
};

}  // namespace orvane
