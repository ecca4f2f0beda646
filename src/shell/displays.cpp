/*
 * Turns Qt screens into the Shell port's Display records and keeps a copy current for other
 * threads. DisplayList connects the application's screen signals and each screen's geometry and
 * DPI signals to refresh. refresh builds both lists outside the lock and swaps them in under it,
 * so readers always get a whole snapshot. The connections use watch_ as their context, so they end
 * when it is destroyed.
 */
#include "shell/displays.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>

#include "shell/qt_text.h"

namespace orvane {

ScreenFrame frame_of(const QScreen* screen) {
  if (!screen) return {};
  return {screen->geometry().topLeft(), screen->devicePixelRatio()};
}

Display display_of(const QScreen& screen) {
  const QRect area = screen.geometry();
  const double scale = screen.devicePixelRatio();
  Display display;
  if (!screen.name().isEmpty()) display.name = utf8(screen.name());
  display.x = area.x();
  display.y = area.y();
  // Qt gives sizes in logical pixels; they are scaled and rounded to physical ones while the
  // origin stays as reported, e.g. 1280 wide at scale 1.5 gives 1920.
  display.width = static_cast<std::uint32_t>(std::lround(area.width() * scale));
  display.height = static_cast<std::uint32_t>(std::lround(area.height() * scale));
  display.scale = scale;
  return display;
}

ScreenFrame frame_at(PhysicalPosition position) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    const Display d = display_of(*screen);
    // A half-open box from the unscaled origin over the physical size: a point on the right or
    // bottom edge is outside this screen.
    if (position.x >= d.x && position.y >= d.y &&
        position.x < d.x + static_cast<std::int64_t>(d.width) &&
        position.y < d.y + static_cast<std::int64_t>(d.height)) {
      return frame_of(screen);
    }
  }
  return frame_of(QGuiApplication::primaryScreen());
}

DisplayList::DisplayList() : watch_(std::make_unique<QObject>()) {
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, watch_.get(), [this](QScreen* screen) {
    watch(screen);
    refresh();
  });
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, watch_.get(), [this] { refresh(); });
  QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, watch_.get(),
                   [this] { refresh(); });
  refresh();
}

void DisplayList::watch(QScreen* screen) {
  QObject::connect(screen, &QScreen::geometryChanged, watch_.get(), [this] { refresh(); });
  QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, watch_.get(),
                   [this] { refresh(); });
}

void DisplayList::refresh() {
  std::vector<Display> list;
  for (const QScreen* screen : QGuiApplication::screens()) list.push_back(display_of(*screen));
  std::optional<Display> primary;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) primary = display_of(*screen);
  std::lock_guard guard(lock_);
  displays_ = std::move(list);
  primary_ = std::move(primary);
}

std::vector<Display> DisplayList::all() {
  std::lock_guard guard(lock_);
  return displays_;
}

std::optional<Display> DisplayList::primary() {
  std::lock_guard guard(lock_);
  return primary_;
}

}  // namespace orvane
