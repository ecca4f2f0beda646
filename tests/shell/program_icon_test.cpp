// The program's icon: drawn from its SVG source through Qt's SVG plugin at
// every size the desktop asks for, not scaled from one small bitmap.
#include "shell/program_icon.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

namespace orvane {
namespace {

TEST(ProgramIcon, IsDrawnAtEverySizeTheDesktopAsksFor) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "program_icon_test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);

  const QIcon icon = program_icon();
  ASSERT_FALSE(icon.isNull()) << "the SVG icon could not be drawn";
  for (const int side : {16, 24, 32, 48, 64, 256}) {
    const QImage image = icon.pixmap(side, side).toImage();
    ASSERT_EQ(image.size(), QSize(side, side)) << side;
    // Outside the island is clear; the bot's left eye is blue.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << side;
    const QRgb eye = image.pixel(side * 90 / 256, side * 128 / 256);
    EXPECT_GT(qBlue(eye), qRed(eye) + 60) << side;
    EXPECT_EQ(qAlpha(eye), 255) << side;
  }
}

}  // namespace
}  // namespace orvane
