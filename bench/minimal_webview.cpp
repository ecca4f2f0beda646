// The yardstick of the start-up and island benches: one frameless,
// transparent 720 x 320 Qt WebEngine window showing one page, and nothing
// else: its own static page, or a page file (the island bench's animating
// pill, bench/animated-pill.html).
//   minimal_webview [page file]
#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "island_like_window.h"

namespace {

constexpr auto STATIC_PAGE = R"(<!doctype html>
<html><body style="margin:0;background:transparent">
<div style="margin:8px auto;width:200px;height:40px;border-radius:20px;background:#111"></div>
</body></html>)";

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWebEngineView view;
  make_island_like(view, QStringLiteral("Minimal"));
  if (argc > 1) {
    view.setUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
  } else {
    view.setHtml(QString::fromUtf8(STATIC_PAGE));
  }
  view.show();
  return QApplication::exec();
}
