#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "core/system/environment.h"
#include "core/text/path_text.h"
#include "core/text/utf16.h"

namespace orvane {
namespace {

// The wide environment, so that values such as a user folder with Hangul in
// its name arrive intact; the narrow one holds them in the ANSI code page.
std::mutex& environment_lock() {
  static std::mutex lock;
  return lock;
}

std::wstring wide(std::string_view utf8) {
  try {
    return path_from_utf8(utf8).wstring();
  } catch (const std::exception&) {
    return {};
  }
}

std::string narrow(const wchar_t* text) {
  const std::wstring_view view(text);
  return utf8_from_utf16_lossy(std::u16string(view.begin(), view.end()));
}

}  // namespace

std::optional<std::string> env_var(std::string_view name) {
  const std::wstring key = wide(name);
  std::lock_guard guard(environment_lock());
  const wchar_t* value = _wgetenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  return narrow(value);
}

void set_env_var(std::string_view name, std::string_view value) {
  const std::wstring key = wide(name);
  const std::wstring text = wide(value);
  std::lock_guard guard(environment_lock());
  _wputenv_s(key.c_str(), text.c_str());
}

void set_own_env_var(std::string_view name, std::string_view value) {
  // The Windows runner builds its children's environment from the system's
  // own block, not from the snapshot: the value is set as any other.
  set_env_var(name, value);
}

void unset_env_var(std::string_view name) {
  const std::wstring key = wide(name);
  std::lock_guard guard(environment_lock());
  _wputenv_s(key.c_str(), L"");
}

std::vector<std::string> environment_snapshot() {
  std::vector<std::string> entries;
  std::lock_guard guard(environment_lock());
  for (wchar_t** entry = _wenviron; entry != nullptr && *entry != nullptr; ++entry) {
    entries.push_back(narrow(*entry));
  }
  return entries;
}

}  // namespace orvane
