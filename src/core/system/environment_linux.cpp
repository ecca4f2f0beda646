#include <cstdlib>
#include <mutex>

#include "core/system/environment.h"

extern char** environ;

namespace orvane {
namespace {

std::mutex& environment_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::optional<std::string> env_var(std::string_view name) {
  const std::string key(name);
  std::lock_guard guard(environment_lock());
  const char* value = std::getenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void set_env_var(std::string_view name, std::string_view value) {
  const std::string key(name);
  const std::string text(value);
  std::lock_guard guard(environment_lock());
  ::setenv(key.c_str(), text.c_str(), 1);
}

void unset_env_var(std::string_view name) {
  const std::string key(name);
  std::lock_guard guard(environment_lock());
  ::unsetenv(key.c_str());
}

std::vector<std::string> environment_snapshot() {
  std::vector<std::string> entries;
  std::lock_guard guard(environment_lock());
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    entries.emplace_back(*entry);
  return entries;
}

}  // namespace orvane
