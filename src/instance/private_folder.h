#pragma once

#include <expected>
#include <string>

namespace orvane {

// The folder of the running instance's lock and socket: the user's runtime
// folder (XDG_RUNTIME_DIR) when it is a folder of this user's that no one
// else may enter; otherwise "orvane-{uid}" in the temporary folder, made with
// mode 0700 when missing. A folder there that another user made, or that
// others may enter, is refused.
std::expected<std::string, std::string> private_instance_folder();

}  // namespace orvane
