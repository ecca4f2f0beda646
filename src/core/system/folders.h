#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace orvane {

// The value of an environment variable as a path; "." when it is not set. A
// variable that is set but empty gives the empty path.
std::filesystem::path env_dir(std::string_view variable);

// APPDATA/Orvane: settings.json and update.json.
std::filesystem::path roaming_data_dir();
// LOCALAPPDATA/Orvane: the log, the agents' "chat" folder and the "inbox".
std::filesystem::path local_data_dir();
// USERPROFILE.
std::filesystem::path home_dir();

// Deletes the file at the path. None of the folder functions creates a folder.
std::error_code remove_path(std::filesystem::path path);

}  // namespace orvane
