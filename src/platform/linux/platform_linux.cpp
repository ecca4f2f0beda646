// The Linux adapters: the Secret Service, an XDG autostart entry, xdg-open,
// process groups and libcurl (as a module loaded at the first request).
#include <filesystem>

#include "core/identity/identity.h"
#include "platform/linux/autostart_linux.h"
#include "platform/linux/credential_store_linux.h"
#include "platform/linux/launcher_linux.h"
#include "platform/linux/module_http_client.h"
#include "platform/linux/process_runner_linux.h"
#include "platform/platform.h"

namespace orvane {
namespace {

std::filesystem::path own_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(EXECUTABLE_NAME) : path;
}

}  // namespace

Platform make_platform(ProgramFinder find_program,
                       std::optional<std::filesystem::path> trusted_roots) {
  Platform platform;
  const std::filesystem::path executable = own_executable();
  platform.credentials = std::make_unique<SecretServiceStore>();
  platform.autostart = std::make_unique<XdgAutostart>(executable);
  platform.launcher = std::make_unique<XdgOpenLauncher>(std::move(find_program));
  platform.processes = std::make_unique<LinuxProcessRunner>();
  // Beside the program in a build tree, in its library folder once installed.
  platform.module_folders = {executable.parent_path(), MODULE_FOLDER};
  platform.http =
      std::make_unique<ModuleHttpClientFactory>(platform.module_folders, std::move(trusted_roots));
  return platform;
}

}  // namespace orvane
