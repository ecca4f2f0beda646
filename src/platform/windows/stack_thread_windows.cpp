/*
 * Runs work on a new thread with the given stack reservation and blocks until it ends; the work
 * sits on the heap so that thread_main can take it over and free it.
 */
#include <memory>

#include <windows.h>

#include "platform/platform.h"
#include "platform/windows/handle.h"
#include "platform/windows/wide_text.h"

namespace orvane {
namespace {

DWORD WINAPI thread_main(void* raw) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(raw));
  (*work)();
  return 0;
}

}  // namespace

Status run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) {
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  UniqueHandle thread(CreateThread(nullptr, stack_bytes, thread_main, owned.get(),
                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!thread) return fail(system_error_text(GetLastError()));
  // Released only after CreateThread succeeded; on failure the unique_ptr here still frees the
  // work.
  owned.release();  // the thread owns it now
  WaitForSingleObject(thread.get(), INFINITE);
  return ok();
}

}  // namespace orvane
