/*
 * Turns starting at login on and off through a per-user Run value under HKEY_CURRENT_USER, named
 * after the product. enable writes the quoted executable path, then a StartupApproved value under
 * the same name; disable deletes only the Run value; remove_former_entries clears both values
 * under the former product's name. Registry result codes become a Status carrying the system's
 * text.
 */
#include "platform/windows/autostart_windows.h"

#include <windows.h>

#include "core/identity/identity.h"
#include "platform/windows/wide_text.h"

namespace orvane {
namespace {

constexpr const wchar_t* RUN_KEY = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* APPROVED_KEY =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const std::wstring VALUE_NAME = to_wide(PRODUCT_NAME);
const std::wstring FORMER_VALUE_NAME = to_wide(FORMER_PRODUCT_NAME);

// Closes the key only if a registry call has filled it through out().
class RegKey {
 public:
  RegKey() = default;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

Status from_code(LSTATUS code) {
  if (code == ERROR_SUCCESS) return ok();
  return fail(system_error_text(static_cast<unsigned long>(code)));
}

// Creates the key if it is missing and opens it only to set values.
Status write_value(const wchar_t* path, const wchar_t* name, DWORD type, const void* data,
                   DWORD size) {
  RegKey key;
  LSTATUS code = RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                 key.out(), nullptr);
  if (code != ERROR_SUCCESS) return from_code(code);
  return from_code(RegSetValueExW(key.get(), name, 0, type, static_cast<const BYTE*>(data), size));
}

// Returns the raw code so that callers can treat ERROR_FILE_NOT_FOUND, for a missing key or value,
// as no failure.
LSTATUS delete_value(const wchar_t* path, const wchar_t* name) {
  RegKey key;
  LSTATUS code = RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_SET_VALUE, key.out());
  if (code != ERROR_SUCCESS) return code;
  return RegDeleteValueW(key.get(), name);
}

}  // namespace

// For C:\Apps\x.exe the data is "C:\Apps\x.exe" with the quotes and a trailing blank.
std::wstring run_value_data(const std::wstring& executable) { return L"\"" + executable + L"\" "; }

RegistryAutostart::RegistryAutostart(std::wstring executable)
    : executable_(std::move(executable)) {}

Status RegistryAutostart::enable() {
  const std::wstring data = run_value_data(executable_);
  // The byte count includes the terminating null: data of 20 characters gives 21 * 2 = 42 bytes.
  const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  if (auto run = write_value(RUN_KEY, VALUE_NAME.c_str(), REG_SZ, data.c_str(), bytes); !run)
    return run;
  // The other eleven bytes are zero; this value is written only after the Run value succeeded.
  const BYTE approved[12] = {0x02};
  return write_value(APPROVED_KEY, VALUE_NAME.c_str(), REG_BINARY, approved, sizeof approved);
}

Status RegistryAutostart::disable() {
  const LSTATUS code = delete_value(RUN_KEY, VALUE_NAME.c_str());
  // A value or key already gone counts as disabled.
  if (code == ERROR_FILE_NOT_FOUND) return ok();
  return from_code(code);
}

Status RegistryAutostart::remove_former_entries() {
  // The result reflects only the Run value; the StartupApproved deletion's outcome is dropped.
  const LSTATUS run = delete_value(RUN_KEY, FORMER_VALUE_NAME.c_str());
  (void)delete_value(APPROVED_KEY, FORMER_VALUE_NAME.c_str());
  return from_code(run);
}

}  // namespace orvane
