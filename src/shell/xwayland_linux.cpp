/*
 * Moves Qt onto xcb when wants_xwayland accepts WAYLAND_DISPLAY and QT_QPA_PLATFORM: sets the
 * variable for this process and logs one line.
 */
#include "core/desktop/launch_args.h"
#include "core/system/environment.h"
#include "core/system/log.h"
#include "shell/xwayland.h"

namespace orvane {

void prefer_xwayland() {
  if (!wants_xwayland(env_var("WAYLAND_DISPLAY"), env_var("QT_QPA_PLATFORM"))) return;
  set_own_env_var("QT_QPA_PLATFORM", "xcb");
  write_log_str("display: a Wayland session; the island runs on XWayland (QT_QPA_PLATFORM=xcb)");
}

}  // namespace orvane
