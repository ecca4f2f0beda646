/*
 * Loads, saves and announces Settings around settings.json in the roaming folder. Loading falls
 * back to the defaults on any read or parse failure. Writing creates the folder first and then
 * writes the pretty form atomically.
 */
#include <optional>
#include <system_error>

#include "core/ports/shell.h"
#include "core/settings/settings.h"
#include "core/system/folders.h"
#include "core/system/small_file.h"

namespace orvane {

Settings default_settings() { return Settings{}; }

std::string default_model() { return "claude-opus-5"; }

std::filesystem::path settings_path() { return roaming_data_dir() / "settings.json"; }

namespace {

// Far above any real settings file; anything longer is not one.
constexpr std::uintmax_t MAX_SETTINGS_BYTES = 1024 * 1024;

}  // namespace

Settings load_settings() {
  // An unreadable file or one over 1 MiB gives no text, and so the defaults.
  const auto text = read_small_file(settings_path(), MAX_SETTINGS_BYTES);
  if (!text) return default_settings();
  auto settings = parse_settings(*text);
  return settings ? *settings : default_settings();
}

Status write_settings(const Settings& settings) {
  const auto folder = roaming_data_dir();
  std::error_code error;
  // The folder may not exist yet on the first save, and the temporary file needs it.
  std::filesystem::create_directories(folder, error);
  if (error) return fail(error.message());

  return write_file_atomically(settings_path(), settings_to_pretty(settings));
}

Status emit_settings_changed(Shell& shell, const Settings& settings) {
  return shell.emit(EventTarget::all_windows(), "settings-changed", settings_to_compact(settings));
}

}  // namespace orvane
