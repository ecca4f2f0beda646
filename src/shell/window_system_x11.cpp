#include <QByteArray>

#include "shell/window_system.h"
#include "shell/x11_display.h"

// Xlib last: its macros clash with Qt and with our own names.
#include <X11/Xlib.h>

namespace orvane {

std::expected<std::unique_ptr<OwnedDisplay>, std::string> check_window_system() {
  // Another platform plugin chosen by name (offscreen, say) is Qt's to check.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb")) return nullptr;
  auto connection = std::make_unique<OwnedDisplay>();
  if (connection->display) return connection;
  const QByteArray name = qgetenv("DISPLAY");
  return std::unexpected(name.isEmpty() ? std::string("no X display: DISPLAY is not set")
                                        : "cannot open the X display " + name.toStdString());
}

std::vector<std::string> x_server_extensions(const OwnedDisplay& connection) {
  std::vector<std::string> names;
  if (!connection.display) return names;
  int count = 0;
  char** list = XListExtensions(connection.display, &count);
  if (list == nullptr) return names;
  names.assign(list, list + count);
  XFreeExtensionList(list);
  return names;
}

}  // namespace orvane
