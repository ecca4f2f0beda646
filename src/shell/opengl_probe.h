#pragma once

namespace orvane {

// Reads the renderer of the OpenGL in use, picks the drawing path from it,
// applies it to Qt Quick and Chromium and logs one line saying which path and
// why. After the application object and before the first webview; main
// thread.
void apply_drawing_path();

}  // namespace orvane
