#pragma once

#include <QObject>
#include <QPointer>

namespace orvane {

class PageBridge;

// Reports file drags over a webview to its page as the shell's own
// drag-and-drop events ("enter" with the paths, "over", "drop" with the
// paths, "leave"; positions in physical pixels of the view). Drags that
// carry no local file are left to the page.
class DragReporter final : public QObject {
  Q_OBJECT
 public:
  DragReporter(QWidget* view, PageBridge* bridge);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> view_;
  QPointer<PageBridge> bridge_;
  bool dragging_ = false;
};

}  // namespace orvane
