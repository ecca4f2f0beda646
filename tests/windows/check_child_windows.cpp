// The small program the Windows adapter check starts: it reports how it was
// started, or starts a process of its own and waits, so that the check can
// see what the process runner and the launcher hand to a child.
//   echo ARGS...       prints each argument on a line, then "stdin:" and its
//                      standard input; "to stderr" on standard error; exit 7
//   env NAME           prints "set" or "unset"
//   tree PIDFILE       starts "sleep", writes its own id and the sleeper's to
//                      PIDFILE, sleeps a minute
//   orphan PIDFILE     as tree, but the sleeper inherits the outputs and this
//                      process exits at once
//   flood PIDFILE      as tree, then prints without end
//   sleep              sleeps a minute
//   record FILE TEXT   writes TEXT to FILE
#include <string>
#include <vector>

#include <windows.h>

#include <shellapi.h>

namespace {

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

void write_all(HANDLE handle, const std::string& bytes) {
  DWORD written = 0;
  if (!bytes.empty())
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string read_all(HANDLE handle) {
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  return bytes;
}

bool write_file(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  write_all(file, bytes);
  CloseHandle(file);
  return true;
}

// Starts "sleep", writes its own id and the sleeper's to the file; the
// sleeper holds this process's outputs when it inherits them.
int start_sleeper(const std::wstring& pid_file, bool inherit_outputs) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" sleep";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, inherit_outputs ? TRUE : FALSE,
                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
    return 3;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const std::string ids =
      std::to_string(GetCurrentProcessId()) + " " + std::to_string(process.dwProcessId);
  if (!write_file(pid_file, ids)) return 4;
  return 0;
}

// Prints to its standard output until the pipe breaks.
int flood() {
  const std::string line(4096, 'x');
  DWORD written = 0;
  while (WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()),
                   &written, nullptr)) {
  }
  return 0;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** raw = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args(raw, raw + count);
  LocalFree(raw);
  if (args.size() < 2) return 2;
  const std::wstring& mode = args[1];
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (mode == L"echo") {
    std::string text;
    for (std::size_t i = 2; i < args.size(); ++i) text += narrow(args[i]) + "\n";
    text += "stdin:" + read_all(GetStdHandle(STD_INPUT_HANDLE));
    write_all(out, text);
    write_all(GetStdHandle(STD_ERROR_HANDLE), "to stderr");
    return 7;
  }
  if (mode == L"env" && args.size() == 3) {
    write_all(out, GetEnvironmentVariableW(args[2].c_str(), nullptr, 0) > 0 ? "set" : "unset");
    return 0;
  }
  if (mode == L"tree" && args.size() == 3) {
    const int started = start_sleeper(args[2], false);
    if (started == 0) Sleep(60000);
    return started;
  }
  if (mode == L"orphan" && args.size() == 3) return start_sleeper(args[2], true);
  if (mode == L"flood" && args.size() == 3) {
    const int started = start_sleeper(args[2], false);
    return started == 0 ? flood() : started;
  }
  if (mode == L"sleep") {
    Sleep(60000);
    return 0;
  }
  if (mode == L"record" && args.size() == 4) return write_file(args[2], narrow(args[3])) ? 0 : 4;
  return 2;
}
