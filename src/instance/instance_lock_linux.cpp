/*
 * Implements InstanceLock with flock on a file kept open. The descriptor holds the lock, and
 * moving leaves -1 behind so that only one object closes it.
 */
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "instance/instance_lock.h"

namespace orvane {
namespace {

std::string system_error(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::expected<InstanceLock, InstanceLock::Refusal> InstanceLock::take(const std::string& path) {
  // O_NOFOLLOW refuses a symbolic link at the path; a missing file is created with mode 0600.
  const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return std::unexpected(Refusal{false, system_error(path)});
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    // Only EWOULDBLOCK means another process holds the lock. errno is read into the text before
    // close can change it.
    const bool held = errno == EWOULDBLOCK;
    Refusal refusal{held, system_error(path)};
    ::close(descriptor);
    return std::unexpected(refusal);
  }
  return InstanceLock(descriptor);
}

}  // namespace orvane
