/*
 * Chooses hardware or software drawing with a readable reason, from the OpenGL renderer string or
 * earlier from the X server's extensions, and gives each path its Chromium switches.
 */
#include "shell/drawing_path.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace orvane {
namespace {

// Mesa's CPU rasterisers, the generic software one, and Chromium's own.
constexpr std::array<std::string_view, 5> CPU_RENDERERS = {"llvmpipe", "softpipe", "swrast",
                                                           "software rasterizer", "swiftshader"};

std::string lowered(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

DrawingChoice choose_drawing_path(std::optional<std::string_view> renderer) {
  // An empty renderer string counts the same as no context.
  if (!renderer || renderer->empty()) return {DrawingPath::Software, "no OpenGL context"};
  // Matching is a case-insensitive substring search: "Mesa LLVMpipe" lowers to text containing
  // "llvmpipe" and gives Software, while the reason keeps the original spelling.
  const std::string name = lowered(*renderer);
  for (const std::string_view cpu : CPU_RENDERERS) {
    if (name.find(cpu) != std::string::npos) {
      return {DrawingPath::Software, "OpenGL is drawn by the CPU (" + std::string(*renderer) + ")"};
    }
  }
  return {DrawingPath::Hardware, "OpenGL is drawn by " + std::string(*renderer)};
}

std::optional<DrawingChoice> choose_drawing_path_from_x_server(
    std::span<const std::string> extensions) {
  constexpr std::array<std::string_view, 3> DIRECT_RENDERING = {"DRI3", "DRI2", "NV-GLX"};
  for (const std::string& extension : extensions) {
    // One direct-rendering extension is enough to leave the choice to the renderer; names must
    // match exactly, case included.
    if (std::ranges::find(DIRECT_RENDERING, extension) != DIRECT_RENDERING.end())
      return std::nullopt;
  }
  return DrawingChoice{DrawingPath::Software,
                       "the X server offers no direct rendering (DRI3, DRI2 or NV-GLX)"};
}

std::string_view drawing_switches(DrawingPath path) {
  return path == DrawingPath::Software ? "--disable-gpu --disable-gpu-compositing" : "";
}

}  // namespace orvane
