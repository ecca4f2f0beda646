#pragma once

#include <QWindow>

#include "core/result.h"

namespace orvane {

// Hints to the window manager and the compositing manager. Main thread, on
// the windows' own connection so that they are ordered after Qt's requests.

// Keeps the window out of the task bar and the pager.
Status set_skip_taskbar(QWindow& window);
// Asks compositing managers to draw no shadow around the window: without it
// one outlines the whole window, its clear parts included. Before mapping.
Status set_no_shadow(QWindow& window);

}  // namespace orvane
