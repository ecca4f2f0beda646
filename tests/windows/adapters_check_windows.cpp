// A self-contained check of the Windows adapters, cross-built with MinGW-w64
// (GoogleTest is not available for that target). It prints one line per
// failed check and closes with "N passed, M failed". The adapters come from
// the platform factory, as the program builds them; the child processes it
// starts are windows_check_child.exe, built beside it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include <ole2.h>
#include <wincred.h>

#include "agents/locate_windows_rules.h"
#include "core/settings/settings.h"
#include "core/system/environment.h"
#include "core/text/path_text.h"
#include "fakes/fake_shell.h"
#include "integrations/secret_keys.h"
#include "platform/platform.h"
#include "platform/windows/autostart_windows.h"
#include "platform/windows/credential_store_windows.h"
#include "platform/windows/drop_target_windows.h"
#include "platform/windows/process_runner_windows.h"
#include "platform/windows/wide_text.h"

namespace {

int passed = 0;
int failed = 0;

void check(bool condition, const std::string& what) {
  if (condition) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

void check_wide_text() {
  check(orvane::to_wide("ab한") == L"ab\uD55C", "UTF-8 to UTF-16");
  check(orvane::from_wide_strict(L"x\U0001F600") == std::string("x\xF0\x9F\x98\x80"),
        "UTF-16 to UTF-8");
  const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), 0};
  check(!orvane::from_wide_strict(lone).has_value(), "an unpaired surrogate is refused");
  // A path with an unpaired surrogate (a folder or file named so) becomes
  // text without an exception, and is known not to be exact text.
  const std::filesystem::path odd(lone);
  check(orvane::path_to_utf8(odd) == "a\xEF\xBF\xBD", "such a path as text, lossy");
  check(!orvane::exact_path_text(odd), "and not as exact text");
  check(orvane::exact_path_text(std::filesystem::path(L"x\U0001F600")) == "x\xF0\x9F\x98\x80",
        "a valid path as exact text");
  check(orvane::path_to_utf8(orvane::path_from_utf8("b\xFF")) == "b\xEF\xBF\xBD",
        "invalid UTF-8 to a path, lossy");
  check(orvane::run_value_data(L"C:\\Program Files\\Orvane\\orvane.exe") ==
            L"\"C:\\Program Files\\Orvane\\orvane.exe\" ",
        "the Run value is quoted");
}

void check_credentials() {
  orvane::CredentialManagerStore store;
  (void)orvane::clear_secret(store, "github-token");
  check(!orvane::read_secret(store, "github-token"), "no key at first");
  check(orvane::store_secret(store, "github-token", " 한글 key ").has_value(), "store");
  check(orvane::read_secret(store, "github-token") == std::string(" 한글 key "), "read back");
  PCREDENTIALW raw = nullptr;
  const bool found = CredReadW(L"github-token.com.orvane.desktop", CRED_TYPE_GENERIC, 0, &raw);
  check(found, "stored under the target name");
  if (found) {
    check(raw->Persist == CRED_PERSIST_ENTERPRISE, "enterprise persistence");
    check(raw->CredentialBlobSize == 16, "UTF-16 without a terminator");
    check(std::wstring(raw->UserName) == L"github-token", "user name is the key");
    CredFree(raw);
  }
  check(orvane::clear_secret(store, "github-token").has_value(), "clear");
  check(orvane::clear_secret(store, "github-token").has_value(), "clear again");
  check(!orvane::read_secret(store, "github-token"), "gone");
}

void check_autostart() {
  orvane::RegistryAutostart autostart(L"C:\\Apps\\My Orvane\\orvane.exe");
  check(autostart.enable().has_value(), "enable");
  wchar_t data[512] = {};
  DWORD size = sizeof data;
  const LSTATUS read =
      RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                   L"Orvane", RRF_RT_REG_SZ, nullptr, data, &size);
  check(read == ERROR_SUCCESS && std::wstring(data) == L"\"C:\\Apps\\My Orvane\\orvane.exe\" ",
        "the Run value");
  BYTE approved[32] = {};
  DWORD approved_size = sizeof approved;
  const LSTATUS read_approved =
      RegGetValueW(HKEY_CURRENT_USER,
                   L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run",
                   L"Orvane", RRF_RT_REG_BINARY, nullptr, approved, &approved_size);
  check(read_approved == ERROR_SUCCESS && approved_size == 12 && approved[0] == 2 &&
            approved[11] == 0,
        "the StartupApproved value");
  check(autostart.disable().has_value(), "disable");
  check(autostart.disable().has_value(), "disable when absent");
  check(!autostart.remove_former_entries().has_value(), "no former entry");
}

// settings.json is replaced through a rename, which must overwrite the old
// file on this system too.
void check_settings_file() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path roaming = std::filesystem::path(temp) / L"orvane-check-roaming";
  orvane::set_env_var("APPDATA", roaming.string());
  orvane::Settings first;
  orvane::Settings second;
  second.screen = "cursor";
  check(orvane::write_settings(first).has_value(), "first settings write");
  check(orvane::write_settings(second).has_value(), "second write replaces the file");
  check(orvane::load_settings() == second, "the replaced file reads back");
  std::error_code ignored;
  std::filesystem::remove_all(roaming, ignored);
}

// Values outside the ANSI code page survive the environment both ways.
void check_environment() {
  orvane::set_env_var("ORVANE_CHECK", "C:\\Users\\홍길동");
  check(orvane::env_var("ORVANE_CHECK") == std::string("C:\\Users\\홍길동"),
        "a Hangul value reads back");
  bool listed = false;
  for (const auto& entry : orvane::environment_snapshot()) {
    listed = listed || entry == "ORVANE_CHECK=C:\\Users\\홍길동";
  }
  check(listed, "the snapshot holds it");
  orvane::unset_env_var("ORVANE_CHECK");
  check(!orvane::env_var("ORVANE_CHECK").has_value(), "unset");
}

// The folder of this program, where the cross build puts its helper child.
std::filesystem::path own_folder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

const std::filesystem::path CHILD = own_folder() / L"windows_check_child.exe";

std::filesystem::path temp_file(const wchar_t* name) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return std::filesystem::path(temp) / name;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits for a condition with a deadline.
bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    Sleep(50);
  }
  return true;
}

// A hidden child started through the factory's runner: its arguments arrive
// unchanged, blanks and quotes included, and both outputs and the exit code
// come back.
void check_process_runner(orvane::ProcessRunner& runner) {
  using namespace std::chrono_literals;
  const std::vector<std::string> args = {"echo",          "two words", "a \"quoted\" word",
                                         "back\\slash\\", "",          "한글"};
  auto ran = runner.run({CHILD, args, {}, {}}, std::string("from stdin"), 20s);
  check(ran.has_value(), "the child runs");
  if (ran) {
    check(ran->exit_code == 7, "its exit code");
    check(ran->out == "two words\na \"quoted\" word\nback\\slash\\\n\n한글\nstdin:from stdin",
          "its arguments and its input");
    check(ran->err == "to stderr", "its standard error");
  }
  auto no_input = runner.run({CHILD, {"echo"}, {}, {}}, std::nullopt, 20s);
  check(no_input && no_input->out == "stdin:", "without input it reads the null device");

  orvane::set_env_var("ORVANE_CHECK_SECRET", "x");
  auto kept = runner.run({CHILD, {"env", "ORVANE_CHECK_SECRET"}, {}, {}}, std::nullopt, 20s);
  auto removed = runner.run({CHILD, {"env", "ORVANE_CHECK_SECRET"}, {}, {"ORVANE_CHECK_SECRET"}},
                            std::nullopt, 20s);
  orvane::unset_env_var("ORVANE_CHECK_SECRET");
  check(kept && kept->out == "set", "the child inherits the environment");
  check(removed && removed->out == "unset", "a removed variable is not inherited");

  auto missing = runner.run({own_folder() / L"no-such-program.exe", {}, {}, {}}, std::nullopt, 20s);
  check(!missing && missing.error().fault == orvane::ChildFault::Start,
        "a missing program fails to start");
}

// A batch file goes through the command interpreter with its arguments
// intact, the interpreter's own symbols included. ("%" is left out: its
// escape uses the interpreter's substring expansion, which Wine's cmd lacks;
// the rule itself is tested with the other command-line rules.)
void check_batch_file(orvane::ProcessRunner& runner) {
  using namespace std::chrono_literals;
  const std::filesystem::path script = temp_file(L"orvane check echo.cmd");
  {
    std::ofstream out(script, std::ios::binary);
    out << "@echo off\r\n\"" << CHILD.string() << "\" echo %*\r\n";
  }
  const std::vector<std::string> args = {"two words", "say \"hi\"", "a&b|c", "(x) ^y <z>",
                                         "!bang!"};
  auto ran = runner.run({script, args, {}, {}}, std::string(), 20s);
  check(ran && ran->out == "two words\nsay \"hi\"\na&b|c\n(x) ^y <z>\n!bang!\nstdin:",
        "a batch file gets its arguments");
  std::error_code ignored;
  std::filesystem::remove(script, ignored);
}

// Whether the process is gone, or goes within a few seconds.
bool process_ends(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return true;
  const bool ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// A time-out ends the child and every process it started, also a process
// that outlived the child while holding its output ("orphan"); so does an
// output past the runner's limit ("flood", within the time-out).
void check_time_out(orvane::ProcessRunner& runner, const std::string& mode,
                    orvane::ChildFault fault = orvane::ChildFault::Timeout) {
  using namespace std::chrono_literals;
  const std::filesystem::path pid_file = temp_file(L"orvane-check-grandchild.pid");
  std::error_code ignored;
  std::filesystem::remove(pid_file, ignored);
  const auto start = std::chrono::steady_clock::now();
  const auto timeout = fault == orvane::ChildFault::Timeout ? 3s : 60s;
  auto ran =
      runner.run({CHILD, {mode, orvane::path_to_utf8(pid_file)}, {}, {}}, std::nullopt, timeout);
  const auto took = std::chrono::steady_clock::now() - start;
  check(!ran && ran.error().fault == fault, mode + ": the run fails as it should");
  check(took < 30s, mode + ": and returns soon after");
  // The child wrote its own id and its child's.
  std::istringstream ids(read_text(pid_file));
  DWORD child = 0;
  DWORD grandchild = 0;
  ids >> child >> grandchild;
  check(child != 0 && grandchild != 0, mode + ": the grandchild was started");
  if (child == 0 || grandchild == 0) return;
  check(process_ends(child), mode + ": the child was ended");
  check(process_ends(grandchild), mode + ": the grandchild was ended with it");
  std::filesystem::remove(pid_file, ignored);
}

// A link, blank included, reaches the system's URL handler: a scheme of our
// own whose handler records the link it was given.
void check_launcher(orvane::Launcher& launcher) {
  using namespace std::chrono_literals;
  const std::filesystem::path record = temp_file(L"orvane-check-link.txt");
  std::error_code ignored;
  std::filesystem::remove(record, ignored);
  const std::wstring command =
      L"\"" + CHILD.wstring() + L"\" record \"" + record.wstring() + L"\" \"%1\"";
  HKEY key = nullptr;
  bool registered = RegCreateKeyExW(HKEY_CLASSES_ROOT, L"orvane-check", 0, nullptr, 0, KEY_WRITE,
                                    nullptr, &key, nullptr) == ERROR_SUCCESS &&
                    RegSetValueExW(key, L"URL Protocol", 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(L""), 2) == ERROR_SUCCESS;
  if (key) RegCloseKey(key);
  registered =
      registered && RegSetKeyValueW(HKEY_CLASSES_ROOT, L"orvane-check\\shell\\open\\command",
                                    nullptr, REG_SZ, command.c_str(),
                                    static_cast<DWORD>((command.size() + 1) * 2)) == ERROR_SUCCESS;
  check(registered, "the check's URL scheme is registered");
  launcher.open_link("orvane-check:hello world");
  check(wait_for([&] { return read_text(record) == "orvane-check:hello world"; }, 30s),
        "the link reaches its handler whole");
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"orvane-check");
  std::filesystem::remove(record, ignored);
}

// The island's drop target is put on the island's child windows at every
// registration, and can be revoked.
void check_drop_target() {
  check(SUCCEEDED(OleInitialize(nullptr)), "OLE starts");
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"OrvaneCheckWindow";
  RegisterClassW(&window_class);
  HWND island = CreateWindowExW(0, L"OrvaneCheckWindow", L"island", WS_OVERLAPPEDWINDOW, 0, 0, 240,
                                60, nullptr, nullptr, window_class.hInstance, nullptr);
  HWND view = CreateWindowExW(0, L"OrvaneCheckWindow", L"view", WS_CHILD, 0, 0, 240, 60, island,
                              nullptr, window_class.hInstance, nullptr);
  check(island != nullptr && view != nullptr, "the windows exist");
  orvane::testing::FakeShell shell;
  shell.windows["island"] = {};
  const auto registered = [view] { return GetPropW(view, L"OleDropTargetInterface") != nullptr; };
  orvane::register_drop_target(shell, island);
  check(registered(), "the child window takes drops");
  orvane::register_drop_target(shell, island);
  check(registered(), "and again at the next press");
  check(RevokeDragDrop(view) == S_OK, "the registration is revoked");
  check(!registered(), "and gone");
  orvane::register_drop_target(shell, nullptr);
  check(!registered(), "no island window, no registration");
  DestroyWindow(island);
  OleUninitialize();
}

// A Cursor version folder named with an unpaired surrogate is passed over, as
// its loader's path could not be handed over as text, and nothing throws.
void check_cursor_version_with_an_odd_name() {
  const std::filesystem::path local = temp_file(L"orvane-check-local");
  const std::filesystem::path versions = local / L"cursor-agent" / L"versions";
  const auto make_version = [&](const std::wstring& name) {
    std::error_code error;
    std::filesystem::create_directories(versions / name, error);
    std::ofstream(versions / name / L"node.exe") << "x";
    std::ofstream(versions / name / L"index.js") << "x";
    return !error && std::filesystem::exists(versions / name / L"index.js", error);
  };
  const orvane::EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
    if (name == "LOCALAPPDATA") return orvane::path_to_utf8(local);
    return std::nullopt;
  };
  const auto search = [&]() -> std::optional<orvane::LocatedCli> {
    try {
      return orvane::windows_search::find_cursor_agent(env);
    } catch (const std::exception&) {
      check(false, "the Cursor search does not throw");
      return std::nullopt;
    }
  };
  const std::wstring odd = {L'9', L'.', L'0', static_cast<wchar_t>(0xDC00)};
  if (make_version(odd)) {
    check(!search(), "a version with an unpaired surrogate counts as not found");
    make_version(L"1.2");
    const auto found = search();
    check(found && found->program == versions / L"1.2" / L"node.exe",
          "the version beside it is found");
  } else {
    std::printf("skipped: this system refuses a name with an unpaired surrogate\n");
  }
  std::error_code ignored;
  std::filesystem::remove_all(local, ignored);
}

// The program's resources, compiled in from its resource file: icon group
// 32512 with its six sizes, the version block and the manifest.
void check_resources() {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC group = FindResourceW(self, MAKEINTRESOURCEW(32512), RT_GROUP_ICON);
  check(group != nullptr, "icon group 32512");
  if (group) {
    // A group icon directory: reserved, type, count, then 14-byte entries
    // whose first byte is the width (0 for 256).
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(self, group)));
    const WORD count = data ? *reinterpret_cast<const WORD*>(data + 4) : 0;
    std::vector<int> sides;
    for (WORD i = 0; i < count; ++i)
      sides.push_back(data[6 + 14 * i] == 0 ? 256 : data[6 + 14 * i]);
    std::sort(sides.begin(), sides.end());
    check(sides == std::vector<int>{16, 24, 32, 48, 64, 256}, "16, 24, 32, 48, 64 and 256 px");
  }
  check(LoadImageW(self, MAKEINTRESOURCEW(32512), IMAGE_ICON, 48, 48, 0) != nullptr,
        "the icon loads at 48 px");
  check(FindResourceW(self, MAKEINTRESOURCEW(1), RT_VERSION) != nullptr, "version block");
  HRSRC manifest = FindResourceW(self, MAKEINTRESOURCEW(1), RT_MANIFEST);
  check(manifest != nullptr, "manifest");
  const auto* text =
      manifest ? static_cast<const char*>(LockResource(LoadResource(self, manifest))) : nullptr;
  if (text) {
    const std::string body(text, SizeofResource(self, manifest));
    check(body.find("Microsoft.Windows.Common-Controls") != std::string::npos &&
              body.find("version=\"6.0.0.0\"") != std::string::npos,
          "common controls 6.0.0.0");
  }
}

// A console program starts in its folder and is not waited for; a program
// that is not there gives the system's text.
void check_console(orvane::Launcher& launcher) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvane-console";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  const auto started = launcher.open_console(
      {std::filesystem::path(system) / L"cmd.exe", {"/c", "cd > here.txt"}, folder});
  check(started.has_value(), "a console program starts");
  const auto record = folder / "here.txt";
  check(wait_for([&] { return std::filesystem::exists(record); }, std::chrono::seconds(30)),
        "it ran in its folder");
  const auto missing = launcher.open_console({folder / "missing.exe", {}, folder});
  check(!missing.has_value() && !missing.error().empty(), "a missing program gives a text");
  Sleep(200);
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

int main() {
  check_wide_text();
  check_cursor_version_with_an_odd_name();
  check_environment();
  check_credentials();
  check_autostart();
  check_settings_file();
  orvane::Platform platform = orvane::make_platform({});
  check_process_runner(*platform.processes);
  check_batch_file(*platform.processes);
  check_time_out(*platform.processes, "tree");
  check_time_out(*platform.processes, "orphan");
  orvane::WindowsProcessRunner small_limit(1024 * 1024);
  check_time_out(small_limit, "flood", orvane::ChildFault::OutputLimit);
  check(platform.processes->output_limit() == orvane::CHILD_OUTPUT_LIMIT,
        "the program's runner keeps the usual limit");
  check_launcher(*platform.launcher);
  check_console(*platform.launcher);
  check_drop_target();
  check_resources();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
