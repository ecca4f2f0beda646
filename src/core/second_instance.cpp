/*
 * A second launch of the program passes "open" to emit_tray and drops its status.
 */
#include "core/second_instance.h"

#include "core/window_ops.h"

namespace orvane {

void on_second_instance(Shell& shell) { (void)emit_tray(shell, "open"); }

}  // namespace orvane
