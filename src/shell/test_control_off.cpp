/*
 * Does nothing: no control socket is opened and the terminal is never made quiet.
 */
#include "shell/test_control.h"

namespace orvane {

void start_test_control(QtShell&) {}

bool test_quiet_terminal() { return false; }

}  // namespace orvane
