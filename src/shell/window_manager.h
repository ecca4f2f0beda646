#pragma once

namespace orvane {

// Whether a window manager runs that lists no "above" state, as weston's
// XWayland manager, which also places windows where it likes: a window that
// must stay above and where it is put bypasses such a manager. After the
// application object exists; main thread.
bool window_manager_lacks_above();

}  // namespace orvane
