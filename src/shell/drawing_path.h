#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

// How the windows are drawn. Where the OpenGL in use is drawn by the CPU,
// its "hardware" path only adds copies of every frame through a rasteriser
// that is slower than the software painters of Qt Quick and Chromium.
enum class DrawingPath { Hardware, Software };

struct DrawingChoice {
  DrawingPath path;
  std::string reason;
};

// The path for the OpenGL renderer string (GL_RENDERER), or for none where no
// OpenGL context could be made current.
DrawingChoice choose_drawing_path(std::optional<std::string_view> renderer);

// The path known from the X server alone, before any OpenGL is loaded: a
// server that offers no direct rendering (neither DRI3 nor DRI2, nor NVIDIA's
// own GLX) leaves OpenGL to be drawn by the CPU. None where it offers one, so
// that the renderer decides.
std::optional<DrawingChoice> choose_drawing_path_from_x_server(
    std::span<const std::string> extensions);

// The Chromium switches of the path: Chromium composites in software on the
// software path and keeps its defaults otherwise.
std::string_view drawing_switches(DrawingPath path);

}  // namespace orvane
