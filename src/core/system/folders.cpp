/*
 * Finds the data folders from the Windows-style variables. When a variable is unset it asks
 * system_data_dir, and falls back to "." when that gives nothing.
 */
#include "core/system/folders.h"

#include "core/identity/identity.h"
#include "core/system/environment.h"
#include "core/text/path_text.h"

namespace orvane {

std::filesystem::path env_dir(std::string_view variable) {
  const auto value = env_var(variable);
  if (!value) return std::filesystem::path(".");
  return path_from_utf8(*value);
}

std::filesystem::path data_base_dir(std::string_view variable) {
  if (!env_var(variable)) {
    if (auto native = system_data_dir(variable)) return *native;
  }
  return env_dir(variable);
}

std::filesystem::path roaming_data_dir() { return data_base_dir("APPDATA") / PRODUCT_NAME; }

std::filesystem::path local_data_dir() { return data_base_dir("LOCALAPPDATA") / PRODUCT_NAME; }

std::filesystem::path home_dir() { return data_base_dir("USERPROFILE"); }

std::error_code remove_path(std::filesystem::path path) {
  std::error_code error;
  // remove returns false with no error when nothing was there. That case becomes
  // no_such_file_or_directory, so an empty code means a file really was deleted.
  if (!std::filesystem::remove(path, error) && !error) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  }
  return error;
}

}  // namespace orvane
