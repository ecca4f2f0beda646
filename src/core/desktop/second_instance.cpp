#include "core/desktop/second_instance.h"

#include "core/desktop/window_ops.h"

namespace orvane {

void on_second_instance(Shell& shell) { (void)emit_tray(shell, "open"); }

}  // namespace orvane
