#pragma once

#include "core/ports/launcher.h"

namespace orvane {

// Hands links to the system's URL handler: rundll32.exe from the system
// folder with "url.dll,FileProtocolHandler", no console window, not waited
// for. Consoles are started with a console window of their own.
class RundllLauncher final : public Launcher {
 public:
  void open_link(std::string_view link) override;
  Status open_console(const ConsoleCommand& command) override;
};

}  // namespace orvane
