/*
 * Implements the page types and the window that hosts them. AppPage keeps navigation on the
 * application's origin, refuses new windows and sends console output to the log; OutsidePage only
 * refuses new windows. WebWindow owns one view with the page reparented under it, holds back its
 * first address until the first show, and turns a close request into a hide or into nothing.
 */
#include "shell/web_window.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWebChannel>

#include "core/desktop/capabilities.h"
#include "core/identity/identity.h"
#include "core/system/log.h"
#include "shell/page_bridge.h"
#include "shell/pages_source.h"
#include "shell/qt_text.h"

namespace orvane {

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) {
  const PageSource pages = pages_source();
  // Sub-frames of embedded pages must be exactly on the app scheme and host; main frames, and
  // every frame when pages come from the development server, are checked by is_on_origin against
  // the fully encoded URL.
  if (!is_main_frame && pages.embedded)
    return url.scheme() == QLatin1StringView(APP_SCHEME) &&
           url.host() == QLatin1StringView(APP_HOST);
  // A frame of the development server's page is held to its origin like the page.
  const QByteArray text = url.toString(QUrl::FullyEncoded).toUtf8();
  return is_on_origin(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                      pages.origin);
}

// Returning no page refuses the new window.
QWebEnginePage* AppPage::createWindow(WebWindowType) { return nullptr; }

void AppPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                       int line, const QString& source) {
  // Any level other than error or warning is logged as info.
  const char* name = level == ErrorMessageLevel     ? "error"
                     : level == WarningMessageLevel ? "warning"
                                                    : "info";
  write_log("page " + utf8(url().fileName()) + " console " + name + ": " + utf8(message) + " (" +
            utf8(QUrl(source).fileName()) + ":" + std::to_string(line) + ")");
}

QWebEnginePage* OutsidePage::createWindow(WebWindowType) { return nullptr; }

WebWindow::WebWindow(std::string label, QWebEnginePage* page, bool hide_on_close)
    : label_(std::move(label)), view_(new QWebEngineView(this)), hide_on_close_(hide_on_close) {
  // Parented to the view, the page is deleted together with the view and so with the window.
  page->setParent(view_);
  view_->setPage(page);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_);
}

WebWindow::~WebWindow() = default;

void WebWindow::attach_bridge(PageBridge* bridge, QWebChannel* channel) {
  bridge_ = bridge;
  bridge->setParent(this);
  channel->setParent(this);
}

void WebWindow::load_when_first_shown(const QUrl& address) {
  if (isVisible()) {
    navigate(address);
    return;
  }
  waiting_ = address;
}

// Until the first show, the address waiting to load is reported rather than the page's still-empty
// URL.
QUrl WebWindow::address() const { return waiting_ ? *waiting_ : page()->url(); }

void WebWindow::navigate(const QUrl& address) {
  // showEvent passes *waiting_ itself, which reset() destroys, so without this copy setUrl would
  // read a destroyed QUrl.
  const QUrl target = address;  // the address may be the waiting one
  waiting_.reset();
  page()->setUrl(target);
}

void WebWindow::showEvent(QShowEvent* event) {
  // The address is cleared as it loads, so only the first show navigates and later shows keep the
  // page as it is.
  if (waiting_) navigate(*waiting_);
  QWidget::showEvent(event);
}

void WebWindow::closeEvent(QCloseEvent* event) {
  // No window of the program closes: the island cannot be closed at all, the
  // others hide and keep their page running.
  event->ignore();
  if (hide_on_close_) hide();
}

}  // namespace orvane
