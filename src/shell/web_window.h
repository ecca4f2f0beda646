#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

class QWebChannel;

namespace orvane {

class PageBridge;

// A page that stays on the application's own origin: navigation elsewhere
// and new windows are refused (outside links go through "open_url"). Its
// console lines go to the log, not to the terminal.
class AppPage final : public QWebEnginePage {
  Q_OBJECT
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override;
};

// A page for outside sites (the web chat): it may go anywhere, but opens no
// window of its own. What it writes to its console is the site's business:
// it goes nowhere.
class OutsidePage final : public QWebEnginePage {
  Q_OBJECT
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                const QString&) override {}
};

// One top-level window holding one webview. A close request hides a window
// that hides on close and does nothing to any other.
class WebWindow final : public QWidget {
  Q_OBJECT
 public:
  WebWindow(std::string label, QWebEnginePage* page, bool hide_on_close);
  ~WebWindow() override;

  const std::string& label() const { return label_; }
  QWebEngineView* view() const { return view_; }
  QWebEnginePage* page() const { return view_->page(); }
  PageBridge* bridge() const { return bridge_; }
  void attach_bridge(PageBridge* bridge, QWebChannel* channel);

  // The page is loaded when the window is first shown, so that a window the
  // user never opens costs no renderer. Its address counts as the current one
  // until then.
  void load_when_first_shown(const QUrl& address);
  // The address shown, or the one waiting for the first show.
  QUrl address() const;
  // Goes to the address now, in place of any that waits.
  void navigate(const QUrl& address);

  bool ignores_cursor = false;
  // A window outside the window manager holds the keyboard while it has the
  // focus (QtShell::set_focus).
  bool holds_keyboard = false;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  std::string label_;
  QWebEngineView* view_;
  bool hide_on_close_;
  PageBridge* bridge_ = nullptr;
  std::optional<QUrl> waiting_;
};

}  // namespace orvane
