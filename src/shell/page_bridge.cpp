/*
 * Bridge between a web page and the program's commands. call and openFileDialog each get a ReplyFn
 * from reply_to, then check that the page's label and origin may use them. They then either
 * refuse, dispatch to the command handler, or open a file dialog whose answer goes back through
 * the same ReplyFn. Replies are posted through MainPoster to the main thread and emitted as
 * replied. deliver_event forwards events only while the page is on the application's origin.
 */
#include "shell/page_bridge.h"

#include <atomic>
#include <memory>

#include <nlohmann/json.hpp>

#include <QFileDialog>
#include <QWidget>

#include "core/desktop/capabilities.h"
#include "core/desktop/command_call.h"
#include "core/system/trace.h"
#include "core/text/json_text.h"
#include "shell/pages_source.h"
#include "shell/qt_text.h"

namespace orvane {
FileDialogOptions file_dialog_options(std::string_view options_json) {
  FileDialogOptions options;
  // Parses without exceptions; text that is no JSON gives a discarded value, which is not an
  // object, so the defaults are returned.
  const auto value = nlohmann::json::parse(options_json, nullptr, false);
  if (!value.is_object()) return options;
  // Read field by field: json::value() throws on a field of another type,
  // and nothing may be thrown back into the event loop.
  if (const auto title = value.find("title"); title != value.end() && title->is_string()) {
    options.title = title->get<std::string>();
  }
  if (const auto multiple = value.find("multiple");
      multiple != value.end() && multiple->is_boolean()) {
    options.multiple = multiple->get<bool>();
  }
  if (const auto directory = value.find("directory");
      directory != value.end() && directory->is_boolean()) {
    options.directory = directory->get<bool>();
  }
  return options;
}

PageBridge::PageBridge(std::string label, QWebEnginePage* page, QWidget* window,
                       const CommandHandler* commands, MainPoster poster)
    : label_(std::move(label)),
      page_(page),
      window_(window),
      commands_(commands),
      poster_(std::move(poster)) {}

bool PageBridge::page_is_app_origin() const {
  if (!page_) return false;
  // The page's current, fully encoded URL is compared on every check, so a page that navigates
  // away loses access at once.
  return is_on_origin(utf8(page_->url().toString(QUrl::FullyEncoded)), pages_source().origin);
}

void PageBridge::deliver_event(const QString& name, const QString& payload_json) {
  if (page_is_app_origin()) Q_EMIT event(name, payload_json);
}

ReplyFn PageBridge::reply_to(int id, std::string traced) {
  // Exactly one reply reaches the page, on the main thread, and only while
  // this bridge still exists.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  QPointer<PageBridge> self(this);
  return [self, id, answered, poster = poster_, traced = std::move(traced)](CommandResult result) {
    // exchange returns the earlier flag, and all copies of the reply share that flag, so only the
    // first call of any copy gets through.
    if (answered->exchange(true)) return;
    const bool ok = result.has_value();
    // Success becomes JSON text and failure its error text; the page tells them apart by ok.
    std::string text = ok ? json_text(*result) : result.error();
    poster.post([self, id, ok, text = std::move(text), traced] {
      if (!traced.empty()) trace_point("call " + traced + " replied");
      // The QPointer turns null once the bridge is destroyed, so a late reply is dropped.
      if (self) Q_EMIT self->replied(id, ok, qstring(text));
    });
  };
}

void PageBridge::call(int id, const QString& command, const QString& args_json) {
  const std::string name = utf8(command);
  if (tracing()) trace_point("call " + name + " received");
  // The command name is passed to reply_to only while tracing, so the "replied" trace point is
  // written only for traced calls.
  ReplyFn reply = reply_to(id, tracing() ? name : std::string());
  if (!commands_allowed(label_, page_is_app_origin())) {
    reply(std::unexpected<std::string>(std::string(REFUSED_CALL)));
    return;
  }
  // A null handler pointer and an empty handler both answer as an unknown command.
  if (!commands_ || !*commands_) {
    reply(std::unexpected<std::string>("Command " + name + " not found"));
    return;
  }
  // Repeated keys are kept, so that a record reader can refuse them. A text
  // that is no JSON goes on with its error: the dispatch knows first whether
  // the command exists and whether it takes arguments.
  (*commands_)(make_command_call(label_, name, utf8(args_json)), std::move(reply));
}

void PageBridge::openFileDialog(int id, const QString& options_json) {
  ReplyFn reply = reply_to(id);
  if (!page_function_allowed(label_, page_is_app_origin(), PageFunction::OpenFileDialog)) {
    reply(std::unexpected<std::string>(std::string(REFUSED_CALL)));
    return;
  }
  const FileDialogOptions options = file_dialog_options(utf8(options_json));

  auto* dialog = new QFileDialog(window_, qstring(options.title));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // directory wins over multiple: both true gives a folder picker.
  dialog->setFileMode(options.directory ? QFileDialog::Directory
                                        : (options.multiple ? QFileDialog::ExistingFiles
                                                            : QFileDialog::ExistingFile));
  // With this as the context, the connection ends when the bridge is destroyed; WA_DeleteOnClose
  // frees the dialog once it closes.
  connect(dialog, &QFileDialog::finished, this, [dialog, reply](int result) {
    if (result != QDialog::Accepted) {
      // A cancelled dialog answers with JSON null, not with an error.
      reply(nlohmann::ordered_json(nullptr));
      return;
    }
    nlohmann::ordered_json paths = nlohmann::ordered_json::array();
    for (const QString& file : dialog->selectedFiles()) paths.push_back(utf8(file));
    reply(std::move(paths));
  });
  // open() shows the dialog window-modal and returns at once; the answer arrives only through
  // finished.
  dialog->open();
}

}  // namespace orvane
