/*
 * Sends Qt's messages to the program's log through an installed handler, keeping Qt's previous
 * handler so that fatal messages still go to it.
 */
#include "shell/qt_messages.h"

#include <string>

#include <QtGlobal>

#include "core/system/log.h"
#include "shell/qt_text.h"

namespace orvane {
namespace {

// Qt's own handler, for the fatal message.
QtMessageHandler qt_handler = nullptr;

void log_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    qt_handler(type, context, text);
    return;
  }
  // A message with no category is logged under "default".
  const std::string category = context.category ? context.category : "default";
  write_log("qt " + category + ": " + utf8(text));
}

}  // namespace

void send_qt_messages_to_log() {
  QtMessageHandler previous = qInstallMessageHandler(log_qt_message);
  // Only the first call keeps the previous handler: a later call gets log_qt_message back, and
  // passing fatal messages to it would loop.
  if (!qt_handler) qt_handler = previous;
}

}  // namespace orvane
