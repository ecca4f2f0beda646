#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "core/ports/shell.h"

namespace orvane {

// The pointer and its left button on a connection of its own, so that any
// thread may ask; one caller at a time.
class PointerReader {
 public:
  PointerReader();
  ~PointerReader();
  PointerReader(const PointerReader&) = delete;
  PointerReader& operator=(const PointerReader&) = delete;

  // The pointer and the button from one query.
  std::optional<PointerState> state();

 private:
  struct Connection;
  std::mutex lock_;
  std::unique_ptr<Connection> connection_;  // guarded by lock_, opened at first use
};

}  // namespace orvane
