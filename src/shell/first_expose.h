#pragma once

#include <functional>

class QWindow;

namespace orvane {

// Calls the callback once, on the main thread, when the window system first
// shows the window (its first expose event); nothing if the window goes
// first.
void on_first_expose(QWindow& window, std::function<void()> callback);

}  // namespace orvane
