// The Windows adapters: the Credential Manager, the Run value, rundll32 and
// hidden child processes.
#include <string>

#include <windows.h>

#include "platform/platform.h"
#include "platform/windows/autostart_windows.h"
#include "platform/windows/credential_store_windows.h"
#include "platform/windows/launcher_windows.h"
#include "platform/windows/process_runner_windows.h"

namespace orvane {
namespace {

// The full path of the running program, however long it is.
std::wstring own_executable() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return L"orvane.exe";
    if (length < buffer.size()) return buffer.substr(0, length);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

Platform make_platform(ProgramFinder, std::string_view, std::optional<std::filesystem::path>) {
  Platform platform;
  platform.credentials = std::make_unique<CredentialManagerStore>();
  platform.autostart = std::make_unique<RegistryAutostart>(own_executable());
  // The system's URL handler is started from the system folder by its full path.
  platform.launcher = std::make_unique<RundllLauncher>();
  platform.processes = std::make_unique<WindowsProcessRunner>();
  // The libcurl HTTP client is not in the cross build (Debian has no libcurl
  // for MinGW-w64); a native build sets it here as Linux does.
  return platform;
}

}  // namespace orvane
