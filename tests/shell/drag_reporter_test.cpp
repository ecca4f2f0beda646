// The Linux drop path: Qt's drag events over a webview's widget, through the
// drag reporter, into the drop target and out as "file-drag" to the island.
#include "shell/drag_reporter.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "core/island/drop_target.h"
#include "fakes/fake_shell.h"

namespace orvane {
namespace {

// The application is built once on first use and kept for the whole test process, because Qt
// allows only one per process.
QApplication& application() {
  // No display needed: the widgets are never shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to argc and argv, so both must outlive it; making them static
  // ensures that.
  static int argc = 1;
  static char name[] = "drag_reporter_test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// Builds drag data carrying one file URL per local path, like a file manager's drag.
std::unique_ptr<QMimeData> files(const std::vector<QString>& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls.push_back(QUrl::fromLocalFile(path));
  data->setUrls(urls);
  return data;
}

// Sends synthetic Qt drag events straight to a hidden widget, then reads the "file-drag" events
// that the fake shell captured.
class DragReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    view = std::make_unique<QWidget>();
    // The reporter is attached to the view, and the test reaches it only through the events it
    // sends to the view.
    new DragReporter(view.get(), target);
  }

  // Whether the reporter accepted the event. An entry starts out accepted
  // when `refusal_expected`, so that only an explicit refusal counts; moves
  // and drops start as Qt makes them, since Qt hands them only to the widget
  // that accepted the entry.
  bool refusal_expected = false;

  bool enter(const QMimeData& data, Qt::DropAction* action = nullptr) {
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    return deliver(event, action);
  }
  bool move(const QMimeData& data, Qt::DropAction* action = nullptr) {
    QDragMoveEvent event(QPoint(6, 6), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                         Qt::NoModifier);
    return deliver(event, action);
  }
  bool drop(const QMimeData& data, Qt::DropAction* action = nullptr) {
    QDropEvent event(QPointF(7, 7), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                     Qt::NoModifier);
    return deliver(event, action);
  }
  void leave() {
    QDragLeaveEvent event;
    QCoreApplication::sendEvent(view.get(), &event);
  }

  // Reads again every "file-drag" event the shell has seen so far, and checks that each was sent
  // to the island window.
  std::vector<std::string> drags() {
    std::vector<std::string> payloads;
    for (const auto& event : shell.events_named("file-drag")) {
      EXPECT_EQ(event.target, EventTarget::window("island"));
      payloads.push_back(event.payload);
    }
    return payloads;
  }

  testing::FakeShell shell;
  DropTarget target{shell};
  std::unique_ptr<QWidget> view;

 private:
  // Sends the event synchronously and reports what the reporter left on it: whether it was
  // accepted, and the drop action it chose.
  bool deliver(QDropEvent& event, Qt::DropAction* action) {
    // Starting from MoveAction means a CopyAction read back afterwards can only come from the
    // reporter.
    event.setDropAction(Qt::MoveAction);
    // Only an entry starts accepted, and only when a refusal is expected; in every other case the
    // reporter has to accept the event itself.
    event.setAccepted(refusal_expected && event.type() == QEvent::DragEnter);
    QCoreApplication::sendEvent(view.get(), &event);
    if (action) *action = event.dropAction();
    return event.isAccepted();
  }
};

// Moves are accepted with the copy action but not reported, so only the entry and the drop appear
// among the drags.
TEST_F(DragReporterTest, FileDragIsOfferedTheCopyAndReportedAtEnterAndDrop) {
  EXPECT_TRUE(view->acceptDrops());
  const auto entering = files({"/tmp/drop/a b.txt", "/tmp/drop/보고서.pdf"});
  Qt::DropAction action = Qt::IgnoreAction;
  EXPECT_TRUE(enter(*entering, &action));
  EXPECT_EQ(action, Qt::CopyAction);
  EXPECT_TRUE(move(*entering, &action));
  EXPECT_EQ(action, Qt::CopyAction);
  EXPECT_EQ(drags(),
            std::vector<std::string>{
                R"({"type":"enter","paths":["/tmp/drop/a b.txt","/tmp/drop/보고서.pdf"]})"});

  // The drop reads its own data again.
  const auto dropped = files({"/tmp/drop/c#1.png"});
  EXPECT_TRUE(drop(*dropped, &action));
  EXPECT_EQ(action, Qt::CopyAction);
  EXPECT_EQ(drags().back(), R"({"type":"drop","paths":["/tmp/drop/c#1.png"]})");
  EXPECT_EQ(drags().size(), 2u);
  // After the drop, the target keeps no paths from the drag.
  EXPECT_FALSE(target.has_paths());
}

// Leaving sends a "leave" with an empty list of paths, so the island can clear what the entry
// showed.
TEST_F(DragReporterTest, FileDragThatLeavesSendsLeaveWithNoPaths) {
  const auto data = files({"/home/user/notes"});
  EXPECT_TRUE(enter(*data));
  leave();
  EXPECT_EQ(drags(), (std::vector<std::string>{R"({"type":"enter","paths":["/home/user/notes"]})",
                                               R"({"type":"leave","paths":[]})"}));
}

// Plain text, a web link and a file URL naming another host are all refused at every step, and
// none of them reaches the island.
TEST_F(DragReporterTest, DragsWithoutLocalFilesAreRefusedAndNeverReported) {
  QMimeData text;
  text.setText("a text selection");
  QMimeData links;
  links.setUrls({QUrl("https://example.com/page"), QUrl("file://server/share/file.txt")});
  refusal_expected = true;
  for (const QMimeData* data : {&text, &links}) {
    EXPECT_FALSE(enter(*data));
    EXPECT_FALSE(move(*data));
    EXPECT_FALSE(drop(*data));
    leave();
  }
  EXPECT_TRUE(drags().empty());
}

}  // namespace
}  // namespace orvane
