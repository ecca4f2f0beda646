/*
 * Serves a line-based request and answer protocol on the local socket named by
 * ORVANE_TEST_CONTROL, so tests can read and drive the tray and the windows. Each connection reads
 * whole lines, trims them, hands each to answer and writes back one JSON line, flushed at once.
 * Requests to show or close a window are handled before the tray is looked up, so they work even
 * with no tray. A menu click is queued, so its answer is written before the item's action runs.
 */
#include <nlohmann/json.hpp>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>

#include "core/desktop/tray_menu.h"
#include "shell/qt_shell.h"
#include "shell/qt_text.h"
#include "shell/test_control.h"

namespace orvane {
namespace {

// A close request to the window, as its close button sends it.
bool close_window(const std::string& label) {
  // Takes the first top-level WebWindow with that label; since WebWindow ignores close events and
  // at most hides, true means the window was found, not that it is gone.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = dynamic_cast<WebWindow*>(widget);
    if (window && window->label() == label) {
      window->close();
      return true;
    }
  }
  return false;
}

// One line in: "menu", "click <id>", "show <label>" or "close <label>"; one
// JSON line out.
std::string answer(QtShell& shell, const std::string& request) {
  // "show " is five characters, so "show island" passes "island"; the reply says whether the
  // returned status holds a value.
  if (request.starts_with("show ")) {
    const Status shown = shell.show(request.substr(5));
    return nlohmann::json{{"shown", shown.has_value()}}.dump();
  }
  if (request.starts_with("close ")) {
    return nlohmann::json{{"closed", close_window(request.substr(6))}}.dump();
  }
  // Every remaining request needs the tray, so with none even an unknown request answers "no
  // tray".
  const Tray* tray = shell.tray(TRAY_ID);
  if (!tray) return R"({"error":"no tray"})";
  // Lists both the model and the QMenu's own action texts, separators as "-", so a test can check
  // that the menu really matches its model.
  if (request == "menu") {
    nlohmann::json items = nlohmann::json::array();
    for (const TrayMenuEntry& entry : tray->menu_model()) {
      if (entry.kind == TrayMenuEntry::Kind::Separator) {
        items.push_back({{"separator", true}});
      } else {
        items.push_back({{"id", entry.id}, {"label", entry.label}});
      }
    }
    nlohmann::json actions = nlohmann::json::array();
    for (const QAction* action : tray->menu()->actions()) {
      actions.push_back(action->isSeparator() ? std::string("-") : utf8(action->text()));
    }
    return nlohmann::json{{"model", items},
                          {"menu", actions},
                          {"tooltip", utf8(tray->tooltip())},
                          {"shown", tray->shown()}}
        .dump();
  }
  // Matches by position: the i-th model entry is taken as the i-th action, which holds because
  // set_menu adds exactly one action or separator per entry, in order; the loop stops at the
  // shorter list.
  if (request.starts_with("click ")) {
    const std::string id = request.substr(6);
    const auto& model = tray->menu_model();
    const auto actions = tray->menu()->actions();
    for (qsizetype i = 0; i < actions.size() && static_cast<std::size_t>(i) < model.size(); ++i) {
      if (model[static_cast<std::size_t>(i)].id == id) {
        // After the answer is out: "quit" ends the event loop.
        QAction* action = actions[i];
        QMetaObject::invokeMethod(
            action, [action] { action->trigger(); }, Qt::QueuedConnection);
        return R"({"clicked":true})";
      }
    }
    return R"({"error":"no such item"})";
  }
  return R"({"error":"unknown request"})";
}

}  // namespace

// Only whether the variable is set is checked; its value is not read.
bool test_quiet_terminal() { return qEnvironmentVariableIsSet("ORVANE_TEST_QUIET"); }

void start_test_control(QtShell& shell) {
  const QString path = qEnvironmentVariable("ORVANE_TEST_CONTROL");
  // Without the variable no server is created at all.
  if (path.isEmpty()) return;
  // Parented to the application object, the server lives until the application ends; the lambda
  // below holds the shell by reference, so the shell must outlive every connection.
  auto* server = new QLocalServer(QCoreApplication::instance());
  server->setSocketOptions(QLocalServer::UserAccessOption);
  // Clears a socket file left at the path before listening; a failed listen is silently given up.
  QLocalServer::removeServer(path);
  if (!server->listen(path)) return;
  QObject::connect(server, &QLocalServer::newConnection, server, [server, &shell] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &shell] {
        // One readyRead may bring several lines or only part of one; a partial line stays buffered
        // until its newline arrives.
        while (socket->canReadLine()) {
          // Trimming drops the newline and any surrounding whitespace, so "menu\r\n" still matches
          // "menu".
          const std::string request = socket->readLine().trimmed().toStdString();
          socket->write(QByteArray::fromStdString(answer(shell, request) + "\n"));
          socket->flush();
        }
      });
    }
  });
}

}  // namespace orvane
