#include "shell/program_icon.h"

// The icon lives in the shell's resources; the shell may need it before any
// window has loaded them.
static void load_shell_resources() { Q_INIT_RESOURCE(shell); }

namespace orvane {

QIcon program_icon() {
  load_shell_resources();
  QIcon icon(QStringLiteral(":/orvane/orvane.svg"));
  if (icon.pixmap(32, 32).isNull()) return {};
  return icon;
}

}  // namespace orvane
