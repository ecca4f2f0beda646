#pragma once

#include "core/result.h"

namespace orvane {

// Start at log-on for the current user. Main thread.
class Autostart {
 public:
  virtual ~Autostart() = default;
  // Writes the entry that starts the program at log-on (again, if present).
  virtual Status enable() = 0;
  // Removes it; an entry that is not there counts as success.
  virtual Status disable() = 0;
  // Removes the entries of the program's former name. Succeeds only when the
  // main entry was there and was deleted.
  virtual Status remove_former_entries() = 0;
};

}  // namespace orvane
