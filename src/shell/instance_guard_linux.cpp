/*
 * Linux side of the single-instance guard. private_instance_folder picks the folder for the lock
 * and the socket, after check_private has tested it with lstat. InstanceLock holds an flock on a
 * descriptor that it closes when destroyed or move-assigned. hand_over connects a non-blocking
 * Unix socket, checks the peer's user with peer_is_same_user, and sends until the whole message is
 * written. Each wait in hand_over is one poll of at most WAIT_MS, repeated across EINTR. A
 * moved-from lock keeps -1, so only one object ever closes a given descriptor.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/system/environment.h"
#include "shell/instance_guard.h"

namespace orvane {
namespace {

// Reads errno at the moment of the call, so it must run before anything else that may set errno;
// the result reads like "<folder>: Permission denied".
std::string system_error(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// A folder (not a link to one) owned by this user that nobody else may enter.
std::expected<void, std::string> check_private(const std::string& folder) {
  struct stat info {};
  // lstat rather than stat, so a symbolic link is examined as a link and fails the folder test
  // below instead of being followed.
  if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(system_error(folder));
  if (!S_ISDIR(info.st_mode)) return std::unexpected(folder + " is not a folder");
  if (info.st_uid != ::geteuid()) return std::unexpected(folder + " belongs to another user");
  // Any group or other permission bit refuses the folder: mode 0700 passes, while 0750 fails on
  // the group's read and execute bits.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    return std::unexpected(folder + " is open to other users");
  return {};
}

}  // namespace

std::expected<std::string, std::string> private_instance_folder() {
  if (const auto runtime = env_var("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    // A runtime folder that fails the check is not reported; the temporary folder is tried
    // instead.
    if (check_private(*runtime)) return *runtime;
  }
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) temporary = "/tmp";
  const std::string folder = (temporary / ("orvane-" + std::to_string(::geteuid()))).string();
  // EEXIST is accepted because an earlier run may have made the folder; whether it can be used is
  // then decided by check_private alone.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(system_error(folder));
  if (auto usable = check_private(folder); !usable) return std::unexpected(usable.error());
  return folder;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  // Self-assignment is skipped so that the lock is not closed under itself; otherwise the held
  // descriptor is closed, releasing its lock, before the other's is taken over.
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
  // O_NOFOLLOW refuses a link placed at the lock path; the file is never removed here, only its
  // flock is taken and released.
  const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return std::unexpected(Refusal{false, system_error(path)});
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    // Only EWOULDBLOCK means another process holds the lock; any other flock failure is reported
    // with held false, which start treats as a reason to run alone.
    const bool held = errno == EWOULDBLOCK;
    // The message is built from errno before close runs, since close may change errno.
    Refusal refusal{held, system_error(path)};
    ::close(descriptor);
    return std::unexpected(refusal);
  }
  return InstanceLock(descriptor);
}

bool peer_is_same_user(long long socket_descriptor) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  // SO_PEERCRED gives the credentials the peer had when it connected; a failed query counts as
  // another user.
  if (::getsockopt(static_cast<int>(socket_descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) !=
      0) {
    return false;
  }
  return peer.uid == ::geteuid();
}

namespace {

// How long one connect or write may wait for the running instance.
constexpr int WAIT_MS = 1000;

struct OwnedSocket {
  int descriptor;
  explicit OwnedSocket(int d) : descriptor(d) {}
  OwnedSocket(const OwnedSocket&) = delete;
  OwnedSocket& operator=(const OwnedSocket&) = delete;
  ~OwnedSocket() {
    if (descriptor >= 0) ::close(descriptor);
  }
};

bool wait_writable(int descriptor) {
  pollfd entry{descriptor, POLLOUT, 0};
  int ready = 0;
  do {
    ready = ::poll(&entry, 1, WAIT_MS);
  } while (ready < 0 && errno == EINTR);
  // A timeout (0) or an error gives false; revents is checked because poll can report POLLERR or
  // POLLHUP without POLLOUT.
  return ready == 1 && (entry.revents & POLLOUT) != 0;
}

}  // namespace

HandOver hand_over(const std::string& socket_path, std::string_view message) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path needs room for the path's terminating zero, and it is 108 bytes on Linux, so a path
  // of 108 characters or more fails outright.
  if (socket_path.size() >= sizeof address.sun_path) return HandOver::Failed;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  // Non-blocking, so that connect and send are bounded by wait_writable instead of blocking
  // without limit.
  const OwnedSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.descriptor < 0) return HandOver::Failed;
  if (::connect(socket.descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
      0) {
    // A full backlog (EAGAIN) is a listener that does not accept yet.
    if (errno != EINPROGRESS) return HandOver::NotListening;
    // The connection is still in progress: its outcome is read from SO_ERROR once the socket turns
    // writable, or the wait ends.
    int error = 0;
    socklen_t size = sizeof error;
    if (!wait_writable(socket.descriptor) ||
        ::getsockopt(socket.descriptor, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
      return HandOver::NotListening;
  }
  // Checked before any byte is sent, so a listener of another user receives nothing.
  if (!peer_is_same_user(socket.descriptor)) return HandOver::OtherUser;
  while (!message.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error, instead of a SIGPIPE that would end
    // the process.
    const ssize_t written = ::send(socket.descriptor, message.data(), message.size(), MSG_NOSIGNAL);
    if (written > 0) {
      // A partial write drops the part already sent and loops: 40 of 100 bytes written leaves 60
      // to send.
      message.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      if (!wait_writable(socket.descriptor)) return HandOver::Failed;
    } else {
      // A write of zero bytes, or any other error, ends the hand-over as failed.
      return HandOver::Failed;
    }
  }
  return HandOver::Delivered;
}

}  // namespace orvane
