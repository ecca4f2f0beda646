// The yardstick of the start-up and island benches: one frameless,
// transparent 720 x 320 Qt WebEngine window showing one page, and nothing
// else: its own static page, or a page file (the island bench's animating
// pill, bench/animated-pill.html). With --software it draws the way the
// program does where the CPU draws its OpenGL.
//   minimal_webview [--software] [page file]
#include <string>

#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "island_like_window.h"
#include "software_drawing.h"

namespace {

constexpr auto STATIC_PAGE = R"(<!doctype html>
<html><body style="margin:0;background:transparent">
<div style="margin:8px auto;width:200px;height:40px;border-radius:20px;background:#111"></div>
</body></html>)";

}  // namespace

int main(int argc, char** argv) {
  const bool software = argc > 1 && std::string(argv[1]) == "--software";
  if (software) draw_in_software();
  const int page = software ? 2 : 1;
  QApplication app(argc, argv);
  QWebEngineView view;
  make_island_like(view, QStringLiteral("Minimal"));
  if (argc > page) {
    view.setUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[page])));
  } else {
    view.setHtml(QString::fromUtf8(STATIC_PAGE));
  }
  view.show();
  return QApplication::exec();
}
