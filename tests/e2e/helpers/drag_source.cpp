// A window that starts a real file drag when it is pressed: the end-to-end
// tests move the pointer with the button held from here onto the island, so
// the drop travels through the X server as one from a file manager would.
//
//   drag_source X Y WIDTH HEIGHT FILE...
//
// Prints "ready" once the window is shown, "accepted" whenever a target under
// the pointer has answered that it takes the files (a release before that
// answer cancels the drag), and after each drag "dropped" when the target took
// the files or "refused" when it did not.
#include <cstdio>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource final : public QWidget {
 public:
  explicit DragSource(QList<QUrl> files) : files_(std::move(files)) {
    setWindowTitle("drag-source");
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(40, 90, 160));
    setPalette(colours);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls(files_);
    drag->setMimeData(data);
    QObject::connect(drag, &QDrag::actionChanged, [](Qt::DropAction action) {
      if (action != Qt::CopyAction) return;
      std::printf("accepted\n");
      std::fflush(stdout);
    });
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("%s\n", action == Qt::CopyAction ? "dropped" : "refused");
    std::fflush(stdout);
  }

 private:
  QList<QUrl> files_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 6) {
    std::fprintf(stderr, "usage: drag_source X Y WIDTH HEIGHT FILE...\n");
    return 2;
  }
  QList<QUrl> files;
  for (qsizetype i = 5; i < args.size(); ++i) files.append(QUrl::fromLocalFile(args[i]));
  DragSource window(files);
  window.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
  window.show();
  QTimer::singleShot(0, [] {
    std::printf("ready\n");
    std::fflush(stdout);
  });
  return app.exec();
}
