// A self-contained check of the Windows adapters, cross-built with MinGW-w64
// (GoogleTest is not available for that target). It prints one line per
// failed check and closes with "N passed, M failed".
#include <cstdio>
#include <filesystem>
#include <string>

#include <windows.h>

#include <wincred.h>

#include "core/settings/settings.h"
#include "core/system/environment.h"
#include "integrations/secret_keys.h"
#include "platform/windows/autostart_windows.h"
#include "platform/windows/credential_store_windows.h"
#include "platform/windows/wide_text.h"

namespace {

int passed = 0;
int failed = 0;

void check(bool condition, const char* what) {
  if (condition) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", what);
  }
}

void check_wide_text() {
  check(orvane::to_wide("ab한") == L"ab\uD55C", "UTF-8 to UTF-16");
  check(orvane::from_wide_strict(L"x\U0001F600") == std::string("x\xF0\x9F\x98\x80"),
        "UTF-16 to UTF-8");
  const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), 0};
  check(!orvane::from_wide_strict(lone).has_value(), "an unpaired surrogate is refused");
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

}  // namespace

int main() {
  check_wide_text();
  check_environment();
  check_credentials();
  check_autostart();
  check_settings_file();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
