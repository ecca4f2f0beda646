#include "core/system/environment.h"
#include "core/system/folders.h"
#include "core/text/path_text.h"

namespace orvane {
namespace {

// A base directory of the XDG rules: its variable when that holds an absolute
// path (anything else is to be ignored), else the given folder under $HOME.
std::optional<std::filesystem::path> xdg_dir(std::string_view variable,
                                             const std::filesystem::path& under_home) {
  if (const auto value = env_var(variable); value && !value->empty()) {
    const std::filesystem::path path = path_from_utf8(*value);
    if (path.is_absolute()) return path;
  }
  const auto home = env_var("HOME");
  if (!home || home->empty()) return std::nullopt;
  return path_from_utf8(*home) / under_home;
}

}  // namespace

std::optional<std::filesystem::path> system_data_dir(std::string_view variable) {
  if (variable == "APPDATA") return xdg_dir("XDG_CONFIG_HOME", ".config");
  if (variable == "LOCALAPPDATA") return xdg_dir("XDG_DATA_HOME", ".local/share");
  if (variable == "USERPROFILE") {
    const auto home = env_var("HOME");
    if (home && !home->empty()) return path_from_utf8(*home);
  }
  return std::nullopt;
}

}  // namespace orvane
