#include "shell/drawing_path.h"

#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace orvane {
namespace {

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
    if (c.renderer && !c.renderer->empty()) {
      EXPECT_NE(choice.reason.find(*c.renderer), std::string::npos) << choice.reason;
    }
  }
}

TEST(DrawingPath, ChromiumCompositesInSoftwareOnlyOnTheSoftwarePath) {
  EXPECT_NE(drawing_switches(DrawingPath::Software).find("--disable-gpu"), std::string_view::npos);
  EXPECT_EQ(drawing_switches(DrawingPath::Hardware), "");
}

}  // namespace
}  // namespace orvane
