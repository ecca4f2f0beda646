#pragma once

#include <string_view>

#include "core/ports/launcher.h"
#include "platform/platform.h"

namespace orvane {

// Hands links to xdg-open (the link as its one argument) and consoles to
// their terminal emulator: started without a shell, with a copy of the
// environment taken under its lock, never waited for (a thread of its own
// reaps each child).
class XdgOpenLauncher final : public Launcher {
 public:
  explicit XdgOpenLauncher(ProgramFinder find_program) : find_program_(std::move(find_program)) {}
  void open_link(std::string_view link) override;
  // The terminal in a session of its own, its input the null device.
  Status open_console(const ConsoleCommand& command) override;

 private:
  ProgramFinder find_program_;
};

}  // namespace orvane
