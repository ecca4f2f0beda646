#pragma once

#include <optional>
#include <string_view>
#include <vector>

// Xlib's display type, declared so that this header needs no Xlib.
struct _XDisplay;

namespace orvane {

// The 32-bit items (atoms, windows, cardinals) of a window's property of the
// given type; empty where the window has no such property. Any thread, on a
// display of the caller's.
std::vector<unsigned long> x_property_items(_XDisplay* display, unsigned long window,
                                            std::string_view name, unsigned long type);

// Marks the window so that compositing managers draw no shadow around it
// (the property the common ones read, picom and its forerunners). On the
// caller's display; the caller flushes.
void write_no_shadow(_XDisplay* display, unsigned long window);

// Asks the window manager, as an application does, to add or remove up to two
// states (atoms; 0 for none) of a mapped window, which the manager owns. On
// the caller's display; the caller flushes.
void request_window_states(_XDisplay* display, unsigned long window, bool add, unsigned long first,
                           unsigned long second = 0);

// Whether the running window manager lists the hint (an atom's name) among
// what it supports; none where no window manager runs. Main thread, after the
// application object exists.
std::optional<bool> window_manager_supports(std::string_view hint);

// Whether a window manager runs that lists no "above" state, as weston's
// XWayland manager, which also places windows where it likes: a window that
// must stay above and where it is put bypasses such a manager. After the
// application object exists; main thread.
bool window_manager_lacks_above();

}  // namespace orvane
