#include "platform/windows/launcher_windows.h"

#include <string>

#include <windows.h>

#include "core/windows_rules/link_argument.h"
#include "platform/windows/handle.h"
#include "platform/windows/system_folder.h"
#include "platform/windows/wide_text.h"

namespace orvane {

void RundllLauncher::open_link(std::string_view link) {
  const auto argument = link_command_argument(link);
  if (!argument) return;
  const std::wstring folder = system_folder();
  if (folder.empty()) return;
  const std::wstring program = folder + L"\\rundll32.exe";
  std::wstring command_line =
      L"\"" + program + L"\" url.dll,FileProtocolHandler " + to_wide(*argument);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
    return;
  }
  // Not waited for: the handles are only given back.
  UniqueHandle owned_process(process.hProcess);
  UniqueHandle owned_thread(process.hThread);
}

}  // namespace orvane
