#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/ports/autostart.h"

namespace orvane::testing {

// Start at log-on in memory: remembers each call and can refuse them.
class FakeAutostart final : public Autostart {
 public:
  Status enable() override { return record("enable"); }
  Status disable() override { return record("disable"); }
  Status remove_former_entries() override { return record("remove_former_entries"); }

  std::vector<std::string> calls;
  bool fail = false;

 private:
  Status record(const char* call) {
    std::lock_guard guard(lock_);
    calls.emplace_back(call);
    if (fail) return orvane::fail(std::string(call) + " refused");
    return ok();
  }
  std::mutex lock_;
};

}  // namespace orvane::testing
