#include "shell/drag_reporter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <nlohmann/json.hpp>

#include "shell/page_bridge.h"

namespace orvane {
namespace {

std::vector<std::string> local_files(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    paths.push_back(url.toLocalFile().toStdString());
  }
  return paths;
}

}  // namespace

DragReporter::DragReporter(QWidget* view, PageBridge* bridge) : QObject(view), view_(view), bridge_(bridge) {
  view->setAcceptDrops(true);
  view->installEventFilter(this);
}

bool DragReporter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop &&
      type != QEvent::DragLeave) {
    return QObject::eventFilter(watched, event);
  }
  if (!bridge_ || !view_) return false;
  const double scale = view_->devicePixelRatioF();
  nlohmann::json payload;
  if (type == QEvent::DragLeave) {
    if (!dragging_) return false;
    dragging_ = false;
    payload = {{"type", "leave"}};
  } else {
    auto* drop = static_cast<QDropEvent*>(event);
    const auto paths = local_files(drop->mimeData());
    if (paths.empty() && type == QEvent::DragEnter) return false;
    if (!dragging_ && type != QEvent::DragEnter) return false;
    const QPointF at = drop->position() * scale;
    payload = {{"position", {{"x", at.x()}, {"y", at.y()}}}};
    if (type == QEvent::DragEnter) {
      dragging_ = true;
      payload["type"] = "enter";
      payload["paths"] = paths;
    } else if (type == QEvent::DragMove) {
      payload["type"] = "over";
    } else {
      dragging_ = false;
      payload["type"] = "drop";
      payload["paths"] = paths;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
  }
  bridge_->deliver_drag(QString::fromStdString(payload.dump()));
  return true;
}

}  // namespace orvane
