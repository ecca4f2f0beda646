#include <fstream>
#include <iterator>
#include <system_error>

#include "core/ports/shell.h"
#include "core/settings/settings.h"
#include "core/system/folders.h"

namespace orvane {

Settings default_settings() { return Settings{}; }

std::string default_model() { return "claude-opus-5"; }

std::filesystem::path settings_path() { return roaming_data_dir() / "settings.json"; }

Settings load_settings() {
  std::ifstream in(settings_path(), std::ios::binary);
  if (!in) return default_settings();
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return default_settings();
  auto settings = parse_settings(text);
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
