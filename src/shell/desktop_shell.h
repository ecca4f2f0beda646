#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "core/desktop/app_context.h"
#include "core/ports/command_bridge.h"
#include "core/ports/shell.h"
#include "core/result.h"
#include "instance/instance_claim.h"

namespace orvane {

// Everything the desktop shell is built from. No Qt type crosses this header.
struct ShellConfig {
  AppContext context;
  // Every command from the application's pages. Main thread.
  CommandHandler commands;
  // Runs once, after the island window exists; an error stops the program.
  std::function<Status(Shell&)> setup;
  // Runs once on the main thread when the island is first on the screen (3 s
  // after it was shown at the latest).
  std::function<void()> island_on_screen;
  // This start's claim to be the running instance, made before the shell was
  // loaded; the shell listens for later starts on it.
  std::optional<InstanceClaim> instance;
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
// starts, with the fatal message, whole, that stops the program.
std::expected<int, std::string> run_desktop_shell(ShellConfig config);

// The shell as the program loads it, a module of its own (liborvane-shell.so):
// Qt and the webview engine take tens of milliseconds to load, which a start
// that hands over never needs. Its one entry runs run_desktop_shell on the
// configuration, which it moves from; a fatal message goes to `failure`.
inline constexpr const char* SHELL_MODULE_FILE = "liborvane-shell.so";
inline constexpr const char* SHELL_MODULE_ENTRY = "orvane_run_desktop_shell";
using ShellModuleEntry = int (*)(ShellConfig* config, std::string* failure);

}  // namespace orvane
