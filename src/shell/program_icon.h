#pragma once

#include <QIcon>

namespace orvane {

// The program's icon, drawn from its SVG source at whatever size the desktop
// asks for. Null where the SVG cannot be drawn (no SVG image plugin).
QIcon program_icon();

}  // namespace orvane
