#pragma once

#include "core/ports/launcher.h"

namespace orvane {

// Hands links to the system's URL handler: rundll32.exe from the system
// folder with "url.dll,FileProtocolHandler", no console window, not waited for.
class RundllLauncher final : public Launcher {
 public:
  void open_link(std::string_view link) override;
};

}  // namespace orvane
