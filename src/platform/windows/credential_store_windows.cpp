/*
 * Keeps secrets as generic Windows Credential Manager entries whose target is the user, a dot and
 * the service. Secrets are stored as UTF-16 without a terminator and turned back into UTF-8 on
 * read. Each failed Cred call goes through last_error, which maps a missing entry to no_entry and
 * anything else to a failure with the system's text. read_many is a series of single reads.
 */
#include "platform/windows/credential_store_windows.h"

#include <cstring>
#include <memory>

#include <windows.h>

#include <wincred.h>

#include "core/identity/identity.h"
#include "platform/windows/wide_text.h"

namespace orvane {
namespace {

// CredFree releases what CredReadW allocated; wrapping it in CredentialPtr frees it on every
// return after a successful read.
struct CredentialFree {
  void operator()(PCREDENTIALW credential) const { CredFree(credential); }
};
using CredentialPtr = std::unique_ptr<CREDENTIALW, CredentialFree>;

// Service "sync" and user "token" give the target L"token.sync".
std::wstring target_of(std::string_view service, std::string_view user) {
  std::string target(user);
  target += '.';
  target += service;
  return to_wide(target);
}

// Reads the thread's last error, so it must run straight after the failing Cred call, before any
// other call can overwrite it.
CredentialError last_error() {
  const DWORD code = GetLastError();
  if (code == ERROR_NOT_FOUND) return CredentialError::no_entry();
  if (code == ERROR_NO_SUCH_LOGON_SESSION) {
    return CredentialError::failure("Windows has no credential store for this login session: " +
                                    system_error_text(code));
  }
  return CredentialError::failure("Windows Credential Manager: " + system_error_text(code));
}

}  // namespace

std::expected<std::string, CredentialError> CredentialManagerStore::read(std::string_view service,
                                                                         std::string_view user) {
  const std::wstring target = target_of(service, user);
  PCREDENTIALW raw = nullptr;
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &raw)) return std::unexpected(last_error());
  CredentialPtr credential(raw);
  // An odd byte count cannot be whole UTF-16 units; an even one such as 10 bytes gives 5
  // characters.
  const DWORD size = credential->CredentialBlobSize;
  if (size % 2 != 0)
    return std::unexpected(CredentialError::failure("the stored secret is not UTF-16"));
  std::wstring text(size / 2, L'\0');
  // An empty secret gives an empty string without reading the blob.
  if (size > 0) std::memcpy(text.data(), credential->CredentialBlob, size);
  auto utf8 = from_wide_strict(text);
  // A blob that from_wide_strict refuses gets the same message as an odd size.
  if (!utf8) return std::unexpected(CredentialError::failure("the stored secret is not UTF-16"));
  return std::move(*utf8);
}

std::expected<void, CredentialError> CredentialManagerStore::write(std::string_view service,
                                                                   std::string_view user,
                                                                   std::string_view secret) {
  std::wstring target = target_of(service, user);
  std::wstring user_name = to_wide(user);
  std::wstring blob = to_wide(secret);
  std::wstring comment = to_wide(PRODUCT_NAME);
  // The struct points into target, user_name, comment and blob, which must outlive CredWriteW;
  // data() gives the non-const pointers its fields take.
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.UserName = user_name.data();
  credential.Comment = comment.data();
  credential.Persist = CRED_PERSIST_ENTERPRISE;
  // No terminator is counted: a 4-character secret is 8 bytes, matching read's division by two.
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size() * sizeof(wchar_t));
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
  if (!CredWriteW(&credential, 0)) return std::unexpected(last_error());
  return {};
}

std::expected<void, CredentialError> CredentialManagerStore::remove(std::string_view service,
                                                                    std::string_view user) {
  const std::wstring target = target_of(service, user);
  if (!CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) return std::unexpected(last_error());
  return {};
}

// Any user whose read fails, whether missing or for another reason, is left out of the map, so
// this call itself never reports an error.
std::expected<std::map<std::string, std::string>, CredentialError>
CredentialManagerStore::read_many(std::string_view service, std::span<const std::string_view> users,
                                  std::chrono::milliseconds) {
  std::map<std::string, std::string> secrets;
  for (const std::string_view user : users) {
    auto secret = read(service, user);
    if (secret) secrets.emplace(user, std::move(*secret));
  }
  return secrets;
}

}  // namespace orvane
