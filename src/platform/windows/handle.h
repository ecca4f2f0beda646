#pragma once

#include <memory>

#include <windows.h>

namespace orvane {

// Closes a kernel handle (a process, thread, pipe, event or file) when it goes
// out of scope; null and INVALID_HANDLE_VALUE are never closed.
struct HandleClose {
  void operator()(HANDLE handle) const {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using UniqueHandle = std::unique_ptr<void, HandleClose>;

}  // namespace orvane
