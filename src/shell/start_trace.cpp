#include "shell/start_trace.h"

#include <memory>

#include <QObject>
#include <QWebEnginePage>
#include <QWindow>

#include "core/system/trace.h"
#include "shell/first_expose.h"
#include "shell/web_window.h"

namespace orvane {

void trace_island_start(WebWindow& island) {
  if (!tracing()) return;
  // Shown, the window has its native window; its exposure comes later from
  // the window system.
  if (QWindow* window = island.windowHandle())
    on_first_expose(*window, [] { trace_point("island exposed"); });
  auto* page = island.page();
  auto loaded = std::make_shared<QMetaObject::Connection>();
  *loaded = QObject::connect(page, &QWebEnginePage::loadFinished, page, [loaded](bool) {
    trace_point("island page loaded");
    QObject::disconnect(*loaded);
  });
}

}  // namespace orvane
