#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/ports/shell.h"

namespace orvane {

// The pointer, its left button and the count of left-button presses, on an
// X connection of its own, so that any thread may ask; one caller at a time.
// The presses arrive as events on the same connection: a press released
// before anyone samples the button still counts, and the query's reply brings
// them in, so a tick costs one round trip.
class PointerReader {
 public:
  PointerReader();
  ~PointerReader();
  PointerReader(const PointerReader&) = delete;
  PointerReader& operator=(const PointerReader&) = delete;

  // The pointer and the button from one query, with the presses counted
  // since the first call (none where the X server reports no presses to a
  // program that holds no grab).
  std::optional<PointerState> state();

 private:
  struct Connection;
  std::mutex lock_;
  std::unique_ptr<Connection> connection_;  // guarded by lock_, opened at first use
  std::uint64_t presses_ = 0;               // guarded by lock_
};

}  // namespace orvane
