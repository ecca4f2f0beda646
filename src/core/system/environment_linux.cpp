/*
 * POSIX version of the environment functions. Every getenv, setenv, unsetenv and walk over environ
 * runs under one mutex. values_before keeps what each variable held before its first
 * set_own_env_var, and environment_snapshot puts those values back for children.
 */
#include <cstdlib>
#include <map>
#include <mutex>

#include "core/system/environment.h"

extern char** environ;

namespace orvane {
namespace {

std::mutex& environment_lock() {
  static std::mutex lock;
  return lock;
}

// The values before the program's own settings, by name; guarded by
// environment_lock.
std::map<std::string, std::optional<std::string>, std::less<>>& values_before() {
  static std::map<std::string, std::optional<std::string>, std::less<>> values;
  return values;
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
  // Dropping the record lets children see the new value too. Otherwise a later snapshot would
  // restore the old one.
  values_before().erase(key);
  ::setenv(key.c_str(), text.c_str(), 1);
}

void unset_env_var(std::string_view name) {
  const std::string key(name);
  std::lock_guard guard(environment_lock());
  values_before().erase(key);
  ::unsetenv(key.c_str());
}

void set_own_env_var(std::string_view name, std::string_view value) {
  const std::string key(name);
  const std::string text(value);
  std::lock_guard guard(environment_lock());
  // Only the first own setting is recorded. Example: X is unset, then own-set to "a" and then "b";
  // the record stays empty, so children get no X.
  if (!values_before().contains(key)) {
    const char* before = std::getenv(key.c_str());
    values_before().emplace(key, before ? std::optional<std::string>(before) : std::nullopt);
  }
  ::setenv(key.c_str(), text.c_str(), 1);
}

std::vector<std::string> environment_snapshot() {
  std::vector<std::string> entries;
  std::lock_guard guard(environment_lock());
  const auto& before = values_before();
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The name is the text before the first '='. An entry without '=' is compared whole.
    if (!before.contains(text.substr(0, text.find('=')))) entries.emplace_back(text);
  }
  for (const auto& [name, value] : before) {
    // A variable that had no value before is left out, not given an empty value.
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

}  // namespace orvane
