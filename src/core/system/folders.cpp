#include "core/system/folders.h"

#include "core/system/environment.h"

namespace orvane {

std::filesystem::path env_dir(std::string_view variable) {
  const auto value = env_var(variable);
  if (!value) return std::filesystem::path(".");
  return std::filesystem::path(std::u8string(value->begin(), value->end()));
}

std::filesystem::path roaming_data_dir() { return env_dir("APPDATA") / "Orvane"; }

std::filesystem::path local_data_dir() { return env_dir("LOCALAPPDATA") / "Orvane"; }

std::filesystem::path home_dir() { return env_dir("USERPROFILE"); }

std::error_code remove_path(std::filesystem::path path) {
  std::error_code error;
  if (!std::filesystem::remove(path, error) && !error) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  }
  return error;
}

}  // namespace orvane
