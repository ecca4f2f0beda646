#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/desktop/app_context.h"
#include "core/ports/command_bridge.h"
#include "core/ports/shell.h"
#include "core/result.h"

namespace orvane {

// Everything the desktop shell is built from. No Qt type crosses this header.
struct ShellConfig {
  AppContext context;
  // Every command from the application's pages. Main thread.
  CommandHandler commands;
  // Runs once, after the island window exists; an error stops the program.
  std::function<Status(Shell&)> setup;
  // This start's tray item (`--tray`), handed to the running instance.
  std::optional<std::string> tray_item;
  // This start's command-line arguments, handed over too (nobody reads them).
  std::vector<std::string> args;
  // With no instance running, the start ends at once with 0.
  bool end_when_alone = false;
  // Runs in the running instance when the program is started again, with
  // that start's tray item.
  std::function<void(Shell&, const std::optional<std::string>& tray_item)> on_second_instance;
  // Runs once the event loop has ended, before the windows close: what uses
  // the windows from other threads stops here. The shell itself stays until
  // the process ends.
  std::function<void()> before_shut_down;
};

// Builds the application and runs its event loop on the calling (main)
// thread. When the loop ends, the process ends with its exit code without
// tearing the shell down (see before_shut_down). Returns only before the loop
// starts: 0 when another instance of the application runs for this user and
// took this start over, or the fatal message, whole, that stops the program.
std::expected<int, std::string> run_desktop_shell(ShellConfig config);

}  // namespace orvane
