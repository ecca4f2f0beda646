#include "shell/instance_claim.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/system/log.h"

namespace orvane {
namespace {

// How long a second start waits for the instance that holds the lock to
// listen: it takes the lock a moment before its socket is up.
constexpr auto HAND_OVER_DEADLINE = std::chrono::seconds(10);
constexpr auto RETRY_PAUSE = std::chrono::milliseconds(50);

std::string current_folder() {
  std::error_code error;
  const auto folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

}  // namespace

std::string hand_over_message(const std::optional<std::string>& tray_item,
                              const std::vector<std::string>& args, const std::string& folder) {
  // Of what is handed over only the tray item is used; else the running
  // instance only learns that the program was started again.
  nlohmann::json fields{{"args", args}, {"cwd", folder}};
  if (tray_item) fields["tray"] = *tray_item;
  // Bytes that are no UTF-8 become U+FFFD rather than failing the start.
  return fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

InstanceClaim::InstanceClaim(std::string identifier) : identifier_(std::move(identifier)) {}

InstanceClaim::Role InstanceClaim::start(const std::optional<std::string>& tray_item,
                                         const std::vector<std::string>& args) {
  const auto folder = private_instance_folder();
  if (!folder) {
    write_log("single instance: " + folder.error());
    return Role::Alone;
  }
  socket_path_ = *folder + "/" + identifier_ + ".sock";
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
