#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/ports/launcher.h"

namespace orvane::testing {

// Remembers every link handed to the system.
class FakeLauncher final : public Launcher {
 public:
  void open_link(std::string_view link) override {
    std::lock_guard guard(lock_);
    opened.emplace_back(link);
  }
  std::vector<std::string> links() {
    std::lock_guard guard(lock_);
    return opened;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> opened;
};

}  // namespace orvane::testing
