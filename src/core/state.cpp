#include "core/state.h"

namespace orvane {

std::atomic<bool> PAUSED{false};

}  // namespace orvane
