#pragma once

#include <filesystem>

#include "core/ports/autostart.h"

namespace orvane {

// The freedesktop autostart entry: $XDG_CONFIG_HOME/autostart/Orvane.desktop
// (~/.config when the variable is unset or empty).
class XdgAutostart final : public Autostart {
 public:
  explicit XdgAutostart(std::filesystem::path executable);
  Status enable() override;
  Status disable() override;
  Status remove_former_entries() override;

  static std::filesystem::path autostart_dir();
  std::filesystem::path entry_path() const;

 private:
  std::filesystem::path executable_;
};

// The Exec line's program, quoted as the desktop entry format asks.
std::string desktop_exec_quote(const std::string& program);

}  // namespace orvane
