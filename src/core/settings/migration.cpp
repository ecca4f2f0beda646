/*
 * Moves a settings.json left under the former product name to the current settings path, but only
 * when nothing exists at that path yet. It tries the roaming base folder first and then the local
 * one. The first regular file that can be moved or copied wins. It writes a log line and then
 * tries to remove the folder the file left.
 */
#include "core/settings/migration.h"

#include <array>
#include <filesystem>

#include "core/identity/identity.h"
#include "core/settings/settings.h"
#include "core/system/folders.h"
#include "core/system/log.h"

namespace orvane {
namespace fs = std::filesystem;

namespace {

// Tries a rename first. When that fails, for example across volumes, it copies over the target and
// deletes the source; a failed delete still counts as success.
bool move_or_copy(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (!error) return true;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) return false;
  fs::remove(from, error);
  return true;
}

}  // namespace

void migrate_settings_file() {
  const fs::path target = settings_path();
  std::error_code error;
  // Any entry at the target, including a dangling link, stops the move, so an existing file is
  // never replaced.
  if (fs::symlink_status(target, error).type() != fs::file_type::not_found) return;

  const std::array candidates = {
      data_base_dir("APPDATA") / FORMER_PRODUCT_NAME / "settings.json",
      data_base_dir("LOCALAPPDATA") / FORMER_PRODUCT_NAME / "settings.json"};
  for (const auto& candidate : candidates) {
    if (!fs::is_regular_file(candidate, error)) continue;
    fs::create_directories(roaming_data_dir(), error);
    if (error) continue;
    if (!move_or_copy(candidate, target)) continue;
    write_log("moved settings from " + candidate.string());
    // Removes the former folder only when nothing else is left in it.
    fs::remove(candidate.parent_path(), error);
    return;
  }
}

}  // namespace orvane
