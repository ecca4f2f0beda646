#pragma once

#include "core/result.h"

class QWindow;

namespace orvane {

// Gives a window that bypasses the window manager the type of an ordinary
// window, in place of the tool window's, which tells a compositor that the
// window never wants the keyboard: so that one that hands the keyboard to such
// a window when it is clicked (sway) does so. Main thread, once the window is
// mapped, so that mapping it takes no keyboard; again after each change of its
// flags, from which Qt sets the type anew.
Status mark_as_ordinary_window(QWindow& window);

// Asks the window manager to give the window the focus as a direct user
// action (EWMH's source indication 2), which a manager's focus stealing
// prevention lets through (KWin refuses an application's own request from a
// window shown without activation, and marks it as demanding attention).
// For a window that asks only when the user acts on it. Fails, asking
// nothing, where no window manager takes such requests. Main thread.
Status activate_for_user(QWindow& window);

}  // namespace orvane
