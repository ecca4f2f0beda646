/*
 * Runs a caller's function on a fresh thread whose stack size the caller picks, blocking until it
 * finishes. The function is moved to the heap, handed to the thread as a raw pointer, and owned
 * and freed by thread_main once the thread starts.
 */
#include <cstring>
#include <memory>

#include <pthread.h>

#include "platform/platform.h"

namespace orvane {
namespace {

// Owns initialised thread attributes.
class ThreadAttributes {
 public:
  // attributes_ is declared before valid_, so it already exists when its init result sets valid_;
  // destroy runs only after a successful init.
  ThreadAttributes() : valid_(pthread_attr_init(&attributes_) == 0) {}
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  ~ThreadAttributes() {
    if (valid_) pthread_attr_destroy(&attributes_);
  }
  bool valid() const { return valid_; }
  pthread_attr_t* get() { return &attributes_; }

 private:
  pthread_attr_t attributes_{};
  bool valid_;
};

void* thread_main(void* raw) {
  // Taking ownership at once frees the heap-held function when the thread ends.
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(raw));
  (*work)();
  return nullptr;
}

}  // namespace

Status run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) {
  ThreadAttributes attributes;
  if (!attributes.valid()) return fail("thread attributes unavailable");
  if (const int error = pthread_attr_setstacksize(attributes.get(), stack_bytes); error != 0) {
    return fail(std::strerror(error));
  }
  // If pthread_create fails, `owned` still holds the function and frees it on return; it is
  // released to the thread only after a successful start.
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  pthread_t thread{};
  if (const int error = pthread_create(&thread, attributes.get(), thread_main, owned.get());
      error != 0) {
    return fail(std::strerror(error));
  }
  owned.release();  // the thread owns it now
  pthread_join(thread, nullptr);
  return ok();
}

}  // namespace orvane
