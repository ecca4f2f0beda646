#pragma once

#include <cstddef>
#include <functional>

#include "core/result.h"

namespace orvane {

// Runs the work on a new thread with a stack of the given size and waits for
// it; the error is the system's reason when the thread cannot be started.
Status run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work);

}  // namespace orvane
