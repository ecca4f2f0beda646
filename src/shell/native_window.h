#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QWindow>

#include "core/ports/shell.h"
#include "core/result.h"

namespace orvane {

struct OwnedDisplay;

// Window-system operations Qt does not offer. Main thread, on the windows'
// own connection so that they are ordered after Qt's requests.
Status set_input_passthrough(QWindow& window, bool pass_through);
// Whether the window system Qt is about to use can be reached: Qt itself
// aborts when it cannot. Before the application object exists. The
// connection it opened comes back (null where Qt checks for itself), to be
// closed once Qt has its own: an X server with no other client resets itself
// when its last connection closes, and Qt's would wait for the reset.
std::expected<std::unique_ptr<OwnedDisplay>, std::string> check_window_system();
// The names of the extensions the X server of the connection offers.
std::vector<std::string> x_server_extensions(const OwnedDisplay& connection);
// On a Wayland session, Qt's X11 platform (XWayland) unless one is chosen by
// name; one log line says so. Before the application object exists.
void prefer_xwayland();
Status set_skip_taskbar(QWindow& window);
// Asks compositing managers to draw no shadow around the window: without it
// one outlines the whole window, its clear parts included. Before mapping.
Status set_no_shadow(QWindow& window);
// Whether a window manager runs that lists no "above" state, as weston's
// XWayland manager, which also places windows where it likes: a window that
// must stay above and where it is put bypasses such a manager. After the
// application object exists.
bool window_manager_lacks_above();

// The pointer and its left button on a connection of its own, so that any
// thread may ask; one caller at a time.
class PointerReader {
 public:
  PointerReader();
  ~PointerReader();
  PointerReader(const PointerReader&) = delete;
  PointerReader& operator=(const PointerReader&) = delete;

  std::optional<PointerPosition> position();
  bool left_button_down();
  // Both from one query.
  std::optional<PointerState> state();

 private:
  struct Connection;
  std::mutex lock_;
  std::unique_ptr<Connection> connection_;  // guarded by lock_, opened at first use
};

}  // namespace orvane
