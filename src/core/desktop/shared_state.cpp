/*
 * Defines a process-wide pause flag that starts unpaused.
 */
#include "core/desktop/shared_state.h"

namespace orvane {

std::atomic<bool> PAUSED{false};

}  // namespace orvane
