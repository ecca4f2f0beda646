// The floor of the chat bench (scripts/bench-chat.sh): what any page drawn by
// this engine needs to answer a question. One frameless, transparent 720 x 320
// Qt WebEngine window, like the minimal window, showing bench/chat-floor.html,
// with one web-channel object that answers a question at once; the page
// appends the answer to its log. With --software it draws the way the program
// does where the CPU draws its OpenGL.
//   chat_floor_webview [--software] PAGE
#include <cstdio>
#include <string>

#include <QApplication>
#include <QFile>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "island_like_window.h"
#include "software_drawing.h"

namespace {

// The page's one object: a question is answered before the call returns.
class Floor final : public QObject {
  Q_OBJECT
 public Q_SLOTS:
  void ask(const QString& question) { Q_EMIT answered(QStringLiteral("Answer to ") + question); }

 Q_SIGNALS:
  void answered(const QString& text);
};

QWebEngineScript channel_client() {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  QWebEngineScript script;
  if (file.open(QIODevice::ReadOnly)) script.setSourceCode(QString::fromUtf8(file.readAll()));
  script.setName(QStringLiteral("webchannel"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  const bool software = argc > 2 && std::string(argv[1]) == "--software";
  if (argc != (software ? 3 : 2)) {
    std::fprintf(stderr, "usage: chat_floor_webview [--software] PAGE\n");
    return 2;
  }
  if (software) draw_in_software();
  QApplication app(argc, argv);
  QWebEngineView view;
  make_island_like(view, QStringLiteral("Chat floor"));

  Floor floor;
  QWebChannel channel;
  channel.registerObject(QStringLiteral("floor"), &floor);
  view.page()->setWebChannel(&channel, QWebEngineScript::MainWorld);
  view.page()->scripts().insert(channel_client());

  view.setUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[software ? 2 : 1])));
  view.show();
  view.activateWindow();
  view.setFocus();
  return QApplication::exec();
}

#include "chat_floor_webview.moc"
