/*
 * Filters drag events on a webview widget and hands them to a DropTarget, whose DropEffect decides
 * whether Qt accepts the drag as a copy or ignores it. Each of the four drag events is consumed
 * here and never reaches the widget; all other events pass through.
 */
#include "shell/drag_reporter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "core/island/drop_target.h"
#include "core/island/file_urls.h"

namespace orvane {
namespace {

DropPaths dragged_files(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  std::vector<std::string> urls;
  for (const QUrl& url : data->urls()) urls.push_back(url.toEncoded().toStdString());
  return file_list_from_urls(urls);
}

void answer(QDropEvent* event, DropEffect effect) {
  if (effect == DropEffect::Copy) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace

DragReporter::DragReporter(QWidget* view, DropTarget& target)
    : QObject(view), view_(view), target_(target) {
  // Without this the widget receives no drag events at all.
  view->setAcceptDrops(true);
  view->installEventFilter(this);
}

bool DragReporter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      answer(drag, target_.drag_enter(dragged_files(drag->mimeData())));
      return true;
    }
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      answer(drag, target_.drag_over());
      return true;
    }
    case QEvent::DragLeave:
      target_.drag_leave();
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // The files go over as a function, so the mime data is read only if the target calls it.
      answer(drop, target_.drop([drop] { return dragged_files(drop->mimeData()); }));
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace orvane
