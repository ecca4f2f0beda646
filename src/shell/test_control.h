#pragma once

namespace orvane {

class QtShell;

// Test builds only (ORVANE_TEST_HOOKS): when ORVANE_TEST_CONTROL names a
// socket path, a local socket there lets the end-to-end tests read the tray
// menu and click its items, since a virtual display has no tray area. Pages
// cannot reach it, and release builds hold an empty stand-in. Main thread.
void start_test_control(QtShell& shell);

// Test builds only: ORVANE_TEST_QUIET set makes the terminal as quiet as a
// release build's, so that a test sees what a release prints. False in
// release builds, which are quiet anyway.
bool test_quiet_terminal();

}  // namespace orvane
