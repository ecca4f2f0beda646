#pragma once

#include <expected>
#include <string>

namespace orvane {

// An exclusive lock on a file, held for the life of the object; the system
// lets go of it when the process ends, however it ends. Its holder is the
// running instance.
class InstanceLock {
 public:
  InstanceLock() = default;
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  // Takes the lock without waiting: the lock, or an error whose `held` says
  // that another process holds it.
  struct Refusal {
    bool held = false;
    std::string error;
  };
  static std::expected<InstanceLock, Refusal> take(const std::string& path);

 private:
  explicit InstanceLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

}  // namespace orvane
