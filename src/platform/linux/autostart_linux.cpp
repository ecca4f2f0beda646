#include "platform/linux/autostart_linux.h"

#include <fstream>

#include "core/identity/identity.h"
#include "core/system/environment.h"

namespace orvane {
namespace fs = std::filesystem;

XdgAutostart::XdgAutostart(fs::path executable) : executable_(std::move(executable)) {}

fs::path XdgAutostart::autostart_dir() {
  if (auto config = env_var("XDG_CONFIG_HOME"); config && !config->empty()) {
    return fs::path(*config) / "autostart";
  }
  return fs::path(env_var("HOME").value_or(".")) / ".config" / "autostart";
}

fs::path XdgAutostart::entry_path() const {
  return autostart_dir() / (std::string(PRODUCT_NAME) + ".desktop");
}

// The format undoes two escapes in turn: first those of a string value (a
// doubled backslash, line breaks and tabs as \n, \t, \r), then the quoting
// of an Exec argument, where '"', '`', '$' and the backslash take one. So a
// quoted character is written after two backslashes and a backslash as four;
// '%' is doubled so that it is no field code. A line break written as is would
// start a line of its own.
std::string desktop_exec_quote(const std::string& program) {
  std::string out = "\"";
  for (const char c : program) {
    switch (c) {
      case '"':
      case '`':
      case '$':
        out += "\\\\";
        out += c;
        break;
      case '\\':
        out += "\\\\\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '%':
        out += "%%";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

Status XdgAutostart::enable() {
  std::error_code error;
  fs::create_directories(autostart_dir(), error);
  if (error) return fail(error.message());
  const auto target = entry_path();
  auto temporary = target;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Orvane\n"
           "Comment=Lives at the top of your screen\n"
           "Icon=orvane\n"
           "Exec="
        << desktop_exec_quote(executable_.string())
        << "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
    out.flush();
    if (!out) return fail("cannot write " + temporary.string());
  }
  fs::rename(temporary, target, error);
  if (error) return fail(error.message());
  return ok();
}

Status XdgAutostart::disable() {
  std::error_code error;
  fs::remove(entry_path(), error);
  if (error) return fail(error.message());
  return ok();
}

Status XdgAutostart::remove_former_entries() {
  std::error_code error;
  const bool removed =
      fs::remove(autostart_dir() / (std::string(FORMER_PRODUCT_NAME) + ".desktop"), error);
  if (error) return fail(error.message());
  if (!removed) return fail("no former autostart entry");
  return ok();
}

}  // namespace orvane
