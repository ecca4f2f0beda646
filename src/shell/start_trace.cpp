#include "shell/start_trace.h"

#include <memory>

#include <QEvent>
#include <QObject>
#include <QWebEnginePage>
#include <QWindow>

#include "core/system/trace.h"
#include "shell/web_window.h"

namespace orvane {
namespace {

// Traces the first expose event of the window it watches, then goes.
class FirstExpose final : public QObject {
 public:
  explicit FirstExpose(QWindow* window) : QObject(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWindow*>(watched);
    if (event->type() == QEvent::Expose && window->isExposed()) {
      trace_point("island exposed");
      window->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }
};

}  // namespace

void trace_island_start(WebWindow& island) {
  if (!tracing()) return;
  // Shown, the window has its native window; its exposure comes later from
  // the window system.
  if (QWindow* window = island.windowHandle()) new FirstExpose(window);
  auto* page = island.page();
  auto loaded = std::make_shared<QMetaObject::Connection>();
  *loaded = QObject::connect(page, &QWebEnginePage::loadFinished, page, [loaded](bool) {
    trace_point("island page loaded");
    QObject::disconnect(*loaded);
  });
}

}  // namespace orvane
