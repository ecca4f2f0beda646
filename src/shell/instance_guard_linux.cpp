#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/system/environment.h"
#include "shell/instance_guard.h"

namespace orvane {
namespace {

std::string system_error(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// A folder (not a link to one) owned by this user that nobody else may enter.
std::expected<void, std::string> check_private(const std::string& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(system_error(folder));
  if (!S_ISDIR(info.st_mode)) return std::unexpected(folder + " is not a folder");
  if (info.st_uid != ::geteuid()) return std::unexpected(folder + " belongs to another user");
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    return std::unexpected(folder + " is open to other users");
  return {};
}

}  // namespace

std::expected<std::string, std::string> private_instance_folder() {
  if (const auto runtime = env_var("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    if (check_private(*runtime)) return *runtime;
  }
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) temporary = "/tmp";
  const std::string folder = (temporary / ("orvane-" + std::to_string(::geteuid()))).string();
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(system_error(folder));
  if (auto usable = check_private(folder); !usable) return std::unexpected(usable.error());
  return folder;
}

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
  const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return std::unexpected(Refusal{false, system_error(path)});
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    Refusal refusal{held, system_error(path)};
    ::close(descriptor);
    return std::unexpected(refusal);
  }
  return InstanceLock(descriptor);
}

bool peer_is_same_user(long long socket_descriptor) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  if (::getsockopt(static_cast<int>(socket_descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) !=
      0) {
    return false;
  }
  return peer.uid == ::geteuid();
}

}  // namespace orvane
