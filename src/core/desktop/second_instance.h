#pragma once

#include "core/ports/shell.h"

namespace orvane {

// The program was started again: the island opens its default view. The
// second start's arguments and folder are not used. Main thread.
void on_second_instance(Shell& shell);

}  // namespace orvane
