// The Linux adapters: the Secret Service, an XDG autostart entry, xdg-open,
// process groups and libcurl.
#include <filesystem>

#include "core/desktop/identity.h"
#include "platform/curl/curl_http_client.h"
#include "platform/linux/autostart_linux.h"
#include "platform/linux/credential_store_linux.h"
#include "platform/linux/launcher_linux.h"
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
  platform.credentials = std::make_unique<SecretServiceStore>();
  platform.autostart = std::make_unique<XdgAutostart>(own_executable());
  platform.launcher = std::make_unique<XdgOpenLauncher>(std::move(find_program));
  platform.processes = std::make_unique<LinuxProcessRunner>();
  platform.http = std::make_unique<CurlHttpClientFactory>(std::move(trusted_roots));
  return platform;
}

}  // namespace orvane
