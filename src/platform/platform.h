#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/ports/autostart.h"
#include "core/ports/credential_store.h"
#include "core/ports/http_client.h"
#include "core/ports/launcher.h"
#include "core/ports/process_runner.h"
#include "core/result.h"

namespace orvane {

// Finds a program by name on the current PATH.
using ProgramFinder = std::function<std::optional<std::filesystem::path>(std::string_view)>;

// This system's adapters of the ports. The application builds them once and
// keeps them until the process ends; every port is set, but for `http` in
// the Windows cross build.
struct Platform {
  std::unique_ptr<CredentialStore> credentials;
  std::unique_ptr<Autostart> autostart;
  std::unique_ptr<Launcher> launcher;
  std::unique_ptr<ProcessRunner> processes;
  // libcurl's, portable; the Windows cross build has no libcurl and leaves it
  // unset (it builds no program).
  std::unique_ptr<HttpClientFactory> http;
  // Starts loading what `http` needs on a thread of its own, so that no later
  // request reads it from the disk; empty where there is nothing to load.
  std::function<void()> start_loading_http;
  // Where the program's modules are looked for, in order: beside the program,
  // its install's library folder, the folder the build was set to install
  // them in.
  std::vector<std::filesystem::path> module_folders;
};

// Builds the adapters of the system the program was built for (one source per
// system: platform_linux.cpp, platform_windows.cpp). `find_program` is how
// the launcher finds the system's link handler where it needs one;
// `module_identity` the build identity a module must carry to be loaded,
// where the system loads modules; `trusted_roots`, given by test builds only,
// a PEM file whose certificates the HTTP client trusts in place of the
// system's. Main thread.
Platform make_platform(ProgramFinder find_program, std::string_view module_identity = {},
                       std::optional<std::filesystem::path> trusted_roots = std::nullopt);

// Runs the work on a new thread with a stack of the given size and waits for
// it; the error is the system's reason when the thread cannot be started.
Status run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work);

}  // namespace orvane
