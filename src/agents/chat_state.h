#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "agents/provider.h"

namespace orvane {

// The agents' state lent to commands: the conversation id per provider.
struct Chat {
  std::mutex lock;
  std::map<Provider, std::string> sessions;  // guarded by lock

  std::optional<std::string> session(Provider provider) {
    std::lock_guard guard(lock);
    const auto found = sessions.find(provider);
    if (found == sessions.end()) return std::nullopt;
    return found->second;
  }
  void remember(Provider provider, std::string id) {
    std::lock_guard guard(lock);
    sessions[provider] = std::move(id);
  }
  void forget(Provider provider) {
    std::lock_guard guard(lock);
    sessions.erase(provider);
  }
  void forget_all() {
    std::lock_guard guard(lock);
    sessions.clear();
  }
};

}  // namespace orvane
