#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The process environment. PATH is replaced while the program runs, so every
// read and write goes through one lock; any thread.
std::optional<std::string> env_var(std::string_view name);
void set_env_var(std::string_view name, std::string_view value);
void unset_env_var(std::string_view name);
// A copy of the whole environment as "NAME=value" entries, taken under the
// same lock, for building a child's environment.
std::vector<std::string> environment_snapshot();

}  // namespace orvane
