#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/desktop_shell.h"

namespace orvane {

// Loads the shell's module from the first of the folders that holds a copy of
// this build (module_loader.h) and runs the shell (run_desktop_shell) from it.
// Returns only before the event loop starts, with the fatal message that
// stops the program. Main thread.
std::expected<int, std::string> run_shell_module(const std::vector<std::filesystem::path>& folders,
                                                 ShellConfig config);

}  // namespace orvane
