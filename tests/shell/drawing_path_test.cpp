/*
 * Checks how the drawing path is chosen. A GL renderer string marks a CPU rasterizer as Software
 * and anything else as Hardware, and a missing or empty string also gives Software. An X server's
 * extension list can decide Software before any OpenGL is queried, and only the Software path adds
 * Chromium switches.
 */
#include "shell/drawing_path.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// One renderer string, or none, paired with the path it should yield.
struct Case {
  std::optional<std::string_view> renderer;
  DrawingPath path;
};

TEST(DrawingPath, SoftwareWhereTheCpuDrawsTheOpenGl) {
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", DrawingPath::Software},
      {"softpipe", DrawingPath::Software},
      {"Software Rasterizer", DrawingPath::Software},
      {"Mesa X11 swrast", DrawingPath::Software},
      {"Google SwiftShader", DrawingPath::Software},
      {"D3D12 (LLVMPIPE)", DrawingPath::Software},
      {std::nullopt, DrawingPath::Software},
      {"", DrawingPath::Software},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", DrawingPath::Hardware},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", DrawingPath::Hardware},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", DrawingPath::Hardware},
      {"virgl (Mesa)", DrawingPath::Hardware},
  };
  for (const Case& c : cases) {
    const DrawingChoice choice = choose_drawing_path(c.renderer);
    EXPECT_EQ(choice.path, c.path) << c.renderer.value_or("(none)");
    // Where a renderer string is known, the reason has to quote it, so a log shows which renderer
    // led to the choice.
    if (c.renderer && !c.renderer->empty()) {
      EXPECT_NE(choice.reason.find(*c.renderer), std::string::npos) << choice.reason;
    }
  }
}

// Without DRI2, DRI3 or NV-GLX, the server offers only indirect GLX, and the choice is made from
// the extension list alone.
TEST(DrawingPath, SoftwareBeforeAnyOpenGlWhereTheXServerOffersNoDirectRendering) {
  using Extensions = std::vector<std::string>;
  // Xvfb's list: GLX for indirect rendering only.
  const Extensions virtual_display = {"BIG-REQUESTS", "GLX", "MIT-SHM", "RANDR", "XInputExtension"};
  const auto software = choose_drawing_path_from_x_server(virtual_display);
  ASSERT_TRUE(software);
  EXPECT_EQ(software->path, DrawingPath::Software);
  // An empty extension list also gives a choice at once, not a deferral to the renderer.
  EXPECT_TRUE(choose_drawing_path_from_x_server(Extensions{}));
  // Where a driver could draw, the renderer decides.
  for (const Extensions& direct : {Extensions{"GLX", "DRI3", "Present"}, Extensions{"DRI2", "GLX"},
                                   Extensions{"NV-CONTROL", "NV-GLX", "GLX"}}) {
    // An empty result means the caller must go on to query the renderer; direct[1] names the case
    // that failed.
    EXPECT_FALSE(choose_drawing_path_from_x_server(direct)) << direct[1];
  }
}

TEST(DrawingPath, ChromiumCompositesInSoftwareOnlyOnTheSoftwarePath) {
  // The Software path carries --disable-gpu, and the Hardware path adds nothing.
  EXPECT_NE(drawing_switches(DrawingPath::Software).find("--disable-gpu"), std::string_view::npos);
  EXPECT_EQ(drawing_switches(DrawingPath::Hardware), "");
}

}  // namespace
}  // namespace orvane
