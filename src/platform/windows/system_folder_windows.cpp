/*
 * Asks for the system directory in a MAX_PATH buffer and asks once more with the reported size
 * when it did not fit.
 */
#include <vector>

#include <windows.h>

#include "platform/windows/system_folder.h"

namespace orvane {

std::wstring system_folder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  UINT length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  }
  // Zero means failure, and a buffer still too small gives up with an empty string.
  if (length == 0 || length >= buffer.size()) return {};
  return std::wstring(buffer.data(), length);
}

}  // namespace orvane
