#pragma once

#include <QObject>
#include <QPointer>

namespace orvane {

class DropTarget;

// Feeds file drags over a webview to the program's drop target, which tells
// the island page through "file-drag". Drags that carry no local file are
// refused and never reach the page.
class DragReporter final : public QObject {
  Q_OBJECT
 public:
  DragReporter(QWidget* view, DropTarget& target);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> view_;
  DropTarget& target_;
};

}  // namespace orvane
