#include "instance/instance_claim.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <sys/un.h>

#include "core/system/log.h"
#include "instance/hand_over_message.h"
#include "instance/hand_over_socket.h"
#include "instance/private_folder.h"

namespace orvane {
namespace {

// How long a second start waits for the instance that holds the lock to
// listen: it takes the lock a moment before its socket is up.
constexpr auto HAND_OVER_DEADLINE = std::chrono::seconds(10);
constexpr auto RETRY_PAUSE = std::chrono::milliseconds(50);
// The longest path a local socket can have, its final NUL included.
constexpr std::size_t MAX_SOCKET_PATH = sizeof(sockaddr_un{}.sun_path);

std::string current_folder() {
  std::error_code error;
  const auto folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

}  // namespace

InstanceClaim::InstanceClaim(std::string identifier) : identifier_(std::move(identifier)) {}

InstanceClaim::Role InstanceClaim::start(const std::optional<std::string>& tray_item,
                                         const std::vector<std::string>& args) {
  const auto folder = private_instance_folder(claim_places());
  if (!folder) {
    write_log("single instance: " + folder.error());
    return Role::Alone;
  }
  socket_path_ = *folder + "/" + identifier_ + ".sock";
  if (socket_path_.size() >= MAX_SOCKET_PATH) {
    write_log("single instance: the socket's path is too long: " + socket_path_);
    return Role::Alone;
  }
  const std::string lock_path = *folder + "/" + identifier_ + ".lock";
  const std::string message = hand_over_message(tray_item, args, current_folder());
  const auto deadline = std::chrono::steady_clock::now() + HAND_OVER_DEADLINE;
  for (;;) {
    auto taken = InstanceLock::take(lock_path);
    if (taken) {
      lock_ = std::move(*taken);
      return Role::Running;
    }
    if (!taken.error().held) {
      write_log("single instance: " + taken.error().error);
      return Role::Alone;
    }
    // Another start holds the lock: hand over once its socket answers.
    switch (hand_over(socket_path_, message)) {
      case HandOver::Delivered:
        return Role::HandedOver;
      case HandOver::OtherUser:
        write_log("single instance: the socket's owner is another user");
        return Role::Alone;
      case HandOver::NotListening:
      case HandOver::Failed:
        break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // A running instance that never listens still counts: a second island
      // beside it would be worse than none.
      write_log("single instance: the running instance does not answer");
      return Role::HandedOver;
    }
    std::this_thread::sleep_for(RETRY_PAUSE);
  }
}

}  // namespace orvane
