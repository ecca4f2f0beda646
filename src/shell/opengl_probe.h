#pragma once

#include "shell/drawing_path.h"

namespace orvane {

// Reads the renderer of the OpenGL in use and picks the drawing path from it.
// After the application object; main thread.
DrawingChoice probe_drawing_path();

// Where the path is known before the application object and it is software:
// Qt is kept from loading OpenGL, which on such a system is a CPU rasteriser
// that takes a tenth of a second to load and would go unused.
void leave_opengl_out();

// Applies the path to Qt Quick and Chromium and logs one line saying which
// path and why. Before the first webview; main thread.
void apply_drawing_choice(const DrawingChoice& choice);

}  // namespace orvane
