#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/ports/autostart.h"
#include "core/ports/credential_store.h"
#include "core/ports/launcher.h"
#include "core/ports/process_runner.h"
#include "core/result.h"

namespace orvane {

// Finds a program by name on the current PATH.
using ProgramFinder = std::function<std::optional<std::filesystem::path>(std::string_view)>;

// This system's adapters of the ports. The application builds them once and
// keeps them until the process ends; every port is set.
struct Platform {
  std::unique_ptr<CredentialStore> credentials;
  std::unique_ptr<Autostart> autostart;
  std::unique_ptr<Launcher> launcher;
  std::unique_ptr<ProcessRunner> processes;
  // The HTTP client factory is added here, beside the other adapters.
};

// Builds the adapters of the system the program was built for (one source per
// system: platform_linux.cpp, platform_windows.cpp). `find_program` is how
// the launcher finds the system's link handler where it needs one. Main
// thread.
Platform make_platform(ProgramFinder find_program);

// Runs the work on a new thread with a stack of the given size and waits for
// it; the error is the system's reason when the thread cannot be started.
Status run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work);

}  // namespace orvane
