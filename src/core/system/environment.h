#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The process environment. PATH is replaced while the program runs, so every
// read and write goes through one lock; any thread. set_env_var and
// unset_env_var change the variable for the program and its children alike.
std::optional<std::string> env_var(std::string_view name);
void set_env_var(std::string_view name, std::string_view value);
void unset_env_var(std::string_view name);
// Sets a variable for the program alone (a setting of its own web engine):
// the program reads the new value, and a child started with
// environment_snapshot() the one the variable had before the first such
// change, or none where it had none.
void set_own_env_var(std::string_view name, std::string_view value);
// The environment as a child gets it, as "NAME=value" entries taken under
// the same lock: a copy of ours with the program's own settings given back.
std::vector<std::string> environment_snapshot();

}  // namespace orvane
