/*
 * Converts between UTF-8 and UTF-16 with the Win32 converters in two passes each: one call
 * measures the output, a second fills a string of exactly that size.
 */
#include <windows.h>

#include "platform/windows/wide_text.h"

namespace orvane {

std::wstring to_wide(std::string_view utf8) {
  // A zero-length input would make the measuring call fail instead of report a size, so empty
  // input returns early.
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

std::optional<std::string> from_wide_strict(std::wstring_view utf16) {
  // Empty UTF-16 is valid and gives an empty string, not nullopt.
  if (utf16.empty()) return std::string();
  const int size =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(),
                          static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  // With WC_ERR_INVALID_CHARS an unpaired surrogate makes the measuring call return 0, which
  // becomes nullopt.
  if (size <= 0) return std::nullopt;
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), static_cast<int>(utf16.size()),
                      out.data(), size, nullptr, nullptr);
  return out;
}

std::string system_error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  // Text that fails to convert becomes empty, so the result is then only the suffix, e.g. " (os
  // error 5)".
  auto utf8 = from_wide_strict(text).value_or(std::string());
  return utf8 + " (os error " + std::to_string(code) + ")";
}

}  // namespace orvane
