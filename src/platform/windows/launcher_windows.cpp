/*
 * Starts links and consoles as child processes that are never waited for. open_link builds a
 * rundll32 command line from the system folder and starts it without a window; open_console quotes
 * the program and its arguments into one command line and starts it in a new console. Both close
 * the process and thread handles at once through UniqueHandle.
 */
#include "platform/windows/launcher_windows.h"

#include <string>

#include <windows.h>

#include "core/windows_rules/command_line.h"
#include "core/windows_rules/link_argument.h"
#include "platform/windows/handle.h"
#include "platform/windows/system_folder.h"
#include "platform/windows/wide_text.h"

namespace orvane {

void RundllLauncher::open_link(std::string_view link) {
  const auto argument = link_command_argument(link);
  if (!argument) return;
  const std::wstring folder = system_folder();
  // With no system folder known nothing is started, so no rundll32 from another folder runs.
  if (folder.empty()) return;
  const std::wstring program = folder + L"\\rundll32.exe";
  std::wstring command_line =
      L"\"" + program + L"\" url.dll,FileProtocolHandler " + to_wide(*argument);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, hence the non-const wstring passed by data().
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
    return;
  }
  // Not waited for: the handles are only given back.
  UniqueHandle owned_process(process.hProcess);
  UniqueHandle owned_thread(process.hThread);
}

Status RundllLauncher::open_console(const ConsoleCommand& command) {
  // The rules header's flag value must match the system's own.
  static_assert(CREATE_NEW_CONSOLE_FLAG == CREATE_NEW_CONSOLE);
  // The u8string's bytes are copied as they are, so the program path reaches windows_command_line
  // as UTF-8.
  const std::u8string program_text = command.program.u8string();
  auto line =
      windows_command_line(std::string(program_text.begin(), program_text.end()), command.args);
  if (!line) return fail(line.error());
  std::wstring command_line = to_wide(*line);
  const std::wstring program = command.program.wstring();
  const std::wstring folder = command.working_dir.wstring();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // A console of its own, which the user closes; the handles go at once.
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_CONSOLE_FLAG, nullptr, folder.empty() ? nullptr : folder.c_str(),
                      &startup, &process)) {
    return fail(system_error_text(GetLastError()));
  }
  UniqueHandle owned_process(process.hProcess);
  UniqueHandle owned_thread(process.hThread);
  return ok();
}

}  // namespace orvane
