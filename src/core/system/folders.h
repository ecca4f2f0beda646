#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace orvane {

// The value of an environment variable as a path; "." when it is not set. A
// variable that is set but empty gives the empty path.
std::filesystem::path env_dir(std::string_view variable);

// The folder an environment variable of the data folders (APPDATA,
// LOCALAPPDATA, USERPROFILE) names. Where it is not set, the system's own
// place for that folder when it has one (on Linux: $XDG_CONFIG_HOME or
// ~/.config, $XDG_DATA_HOME or ~/.local/share, and $HOME), else env_dir's ".".
std::filesystem::path data_base_dir(std::string_view variable);

// The system's own place for the folder the variable names, or none; on
// Windows always none, as the variables are always set there.
std::optional<std::filesystem::path> system_data_dir(std::string_view variable);

// APPDATA/Orvane: settings.json and update.json.
std::filesystem::path roaming_data_dir();
// LOCALAPPDATA/Orvane: the log, the agents' "chat" folder and the "inbox".
std::filesystem::path local_data_dir();
// USERPROFILE.
std::filesystem::path home_dir();

// Deletes the file at the path. None of the folder functions creates a folder.
std::error_code remove_path(std::filesystem::path path);

}  // namespace orvane
