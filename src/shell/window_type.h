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

}  // namespace orvane
