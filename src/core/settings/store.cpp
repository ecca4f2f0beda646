#include <fstream>
#include <optional>
#include <system_error>

#include "core/ports/shell.h"
#include "core/settings/settings.h"
#include "core/system/folders.h"

namespace orvane {

Settings default_settings() { return Settings{}; }

std::string default_model() { return "claude-opus-5"; }

std::filesystem::path settings_path() { return roaming_data_dir() / "settings.json"; }

namespace {

// Far above any real settings file; anything longer is not one.
constexpr std::uintmax_t MAX_SETTINGS_BYTES = 1024 * 1024;

// The file's text when it is a regular file (through a link too) of at most
// MAX_SETTINGS_BYTES; a folder, a pipe or a device is never opened.
std::optional<std::string> read_settings_file(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || error) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(MAX_SETTINGS_BYTES + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return std::nullopt;
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got > MAX_SETTINGS_BYTES) return std::nullopt;
  text.resize(got);
  return text;
}

}  // namespace

Settings load_settings() {
  const auto text = read_settings_file(settings_path());
  if (!text) return default_settings();
  auto settings = parse_settings(*text);
  return settings ? *settings : default_settings();
}

Status write_settings(const Settings& settings) {
  const auto folder = roaming_data_dir();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return fail(error.message());

  const std::string text = settings_to_pretty(settings);
  const auto target = settings_path();
  auto temporary = target;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot create " + temporary.string());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temporary, error);
      return fail("cannot write " + temporary.string());
    }
  }
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return fail(error.message());
  }
  return ok();
}

Status emit_settings_changed(Shell& shell, const Settings& settings) {
  return shell.emit(EventTarget::all_windows(), "settings-changed", settings_to_compact(settings));
}

}  // namespace orvane
