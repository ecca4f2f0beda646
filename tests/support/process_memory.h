#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace orvane::testing {

// A "kB" figure of /proc/self/status ("VmRSS", "VmHWM") in bytes; 0 when
// missing.
inline std::uint64_t process_status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1)) * 1024;
  }
  return 0;
}

// How far the resident memory rises above where it stood at construction:
// the peak is reset then (clear_refs "5"), so only the growth after counts.
class MemoryGrowth {
 public:
  MemoryGrowth() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = process_status_bytes("VmRSS");
  }
  std::uint64_t bytes() const {
    const std::uint64_t peak = process_status_bytes("VmHWM");
    return peak > start_ ? peak - start_ : 0;
  }

 private:
  std::uint64_t start_ = 0;
};

}  // namespace orvane::testing
