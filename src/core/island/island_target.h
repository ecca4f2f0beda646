#pragma once

#include "core/ports/shell.h"

namespace orvane {

// Every listener registered under the label "island".
EventTarget island_target();

}  // namespace orvane
