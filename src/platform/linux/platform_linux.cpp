// The Linux adapters: the Secret Service, an XDG autostart entry, xdg-open,
// process trees and libcurl (as a module loaded once the island is shown).
#include <filesystem>
#include <optional>

#include "core/identity/identity.h"
#include "platform/linux/autostart_linux.h"
#include "platform/linux/credential_store_linux.h"
#include "platform/linux/launcher_linux.h"
#include "platform/linux/module_folders.h"
#include "platform/linux/module_http_client.h"
#include "platform/linux/process_runner_linux.h"
#include "platform/platform.h"

namespace orvane {
namespace {

// The executable's real path, links resolved.
std::optional<std::filesystem::path> own_executable() {
  std::error_code error;
  // /proc/self/exe links to the running executable, so reading it gives the executable's path
  // without relying on argv.
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  // With no path, autostart falls back to EXECUTABLE_NAME, and the module search keeps only the
  // configured folder.
  if (error) return std::nullopt;
  return path;
}

}  // namespace

Platform make_platform(ProgramFinder find_program, std::string_view module_identity,
                       std::optional<std::filesystem::path> trusted_roots) {
  Platform platform;
  const std::optional<std::filesystem::path> executable = own_executable();
  platform.credentials = std::make_unique<SecretServiceStore>();
  platform.autostart =
      std::make_unique<XdgAutostart>(executable.value_or(std::filesystem::path(EXECUTABLE_NAME)));
  platform.launcher = std::make_unique<XdgOpenLauncher>(std::move(find_program));
  // Computed once, before the runner below, because the reaper is looked up in these folders. The
  // HTTP factory searches the same list.
  platform.module_folders =
      module_search_folders(executable, MODULE_FOLDER_FROM_PROGRAM, MODULE_FOLDER);
  platform.processes =
      std::make_unique<LinuxProcessRunner>(TreeSettings{find_reaper(platform.module_folders)});
  auto http = std::make_unique<ModuleHttpClientFactory>(
      platform.module_folders, std::string(module_identity), std::move(trusted_roots));
  // The callback holds a plain pointer to the factory. That pointer stays valid only while
  // platform.http owns the factory, so the callback must not be called after platform.http is
  // reset.
  platform.start_loading_http = [factory = http.get()] { factory->start_loading(); };
  platform.http = std::move(http);
  return platform;
}

}  // namespace orvane
