#pragma once

#include <string>
#include <string_view>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebEnginePage>

#include "core/ports/command_bridge.h"
#include "shell/main_poster.h"

class QWidget;

namespace orvane {

// What a page asks of the file-open dialog. A field that is missing or of
// another type keeps its default.
struct FileDialogOptions {
  std::string title;
  bool multiple = false;
  bool directory = false;
};

FileDialogOptions file_dialog_options(std::string_view options_json);

// The object a page of the application talks to over the web channel: it
// hands commands to the command handler and replies by id, opens the file
// dialog where the capability rule allows it, and carries the back end's
// events to the page.
class PageBridge final : public QObject {
  Q_OBJECT
 public:
  PageBridge(std::string label, QWebEnginePage* page, QWidget* window,
             const CommandHandler* commands, MainPoster poster);

  const std::string& label() const { return label_; }
  // Whether the page shown is of the application's own origin.
  bool page_is_app_origin() const;

  // Main thread.
  void deliver_event(const QString& name, const QString& payload_json);

 public Q_SLOTS:
  void call(int id, const QString& command, const QString& args_json);
  void openFileDialog(int id, const QString& options_json);

 Q_SIGNALS:
  void replied(int id, bool ok, const QString& text);
  void event(const QString& name, const QString& payload_json);

 private:
  // `traced`: the command's name, for the trace of its reply; empty: none.
  ReplyFn reply_to(int id, std::string traced = {});

  std::string label_;
  QPointer<QWebEnginePage> page_;
  QPointer<QWidget> window_;
  const CommandHandler* commands_;
  MainPoster poster_;
};

}  // namespace orvane
