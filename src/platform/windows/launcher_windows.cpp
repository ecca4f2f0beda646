#include "platform/windows/launcher_windows.h"

#include <string>
#include <vector>

#include <windows.h>

#include "core/windows_rules/link_argument.h"
#include "platform/windows/wide_text.h"

namespace orvane {
namespace {

// Closes a handle when it goes out of scope.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

 private:
  HANDLE handle_;
};

std::wstring system_folder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  UINT length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  }
  if (length == 0 || length >= buffer.size()) return {};
  return std::wstring(buffer.data(), length);
}

}  // namespace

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
  OwnedHandle owned_process(process.hProcess);
  OwnedHandle owned_thread(process.hThread);
}

}  // namespace orvane
