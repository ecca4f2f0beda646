/*
 * Creates the program's webview windows and owns the two browser profiles they run in. Application
 * pages run in an off-the-record profile served through the app scheme handler, with the
 * web-channel and bridge scripts injected at document creation; windows that is_app_window accepts
 * also get a PageBridge on a QWebChannel. Outside pages run in a persistent profile created on
 * first use, with no bridge. configured_window and secondary_window go through app_window or
 * outside_window, then apply flags, sizes, placement and native hints.
 */
#include "shell/window_factory.h"

#include <cmath>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWebChannel>
#include <QWebEngineScriptCollection>
#include <QWindow>

#include "core/desktop/capabilities.h"
#include "core/identity/identity.h"
#include "core/system/folders.h"
#include "core/system/log.h"
#include "shell/drag_reporter.h"
#include "shell/page_bridge.h"
#include "shell/pages_source.h"
#include "shell/qt_text.h"
#include "shell/window_hints.h"
#include "shell/window_manager.h"
#include "shell/window_manager_marks.h"

// The shell's own resources live in this static library: nothing else would
// pull them into the program.
static void load_shell_resources() { Q_INIT_RESOURCE(shell); }

namespace orvane {
namespace {

// A resource that cannot be opened yields an empty string, so the script built from it is empty
// rather than the construction failing.
QString read_resource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The bridge client connects only pages of the origin this build loads its
// pages from.
QString bridge_client_source() {
  QString source = read_resource(QStringLiteral(":/orvane/bridge_client.js"));
  const PageSource pages = pages_source();
  if (!pages.embedded)
    source.replace(QStringLiteral("\"orvane://app\""),
                   QLatin1Char('"') + qstring(pages.origin) + QLatin1Char('"'));
  return source;
}

// The web-channel client and the shell's bootstrap, run in the page's own
// world before any of its scripts. Scripts injected this way are not subject
// to the page's content security policy.
std::vector<QWebEngineScript> make_bridge_scripts() {
  std::vector<QWebEngineScript> scripts;
  const std::pair<const char*, QString> sources[] = {
      {"orvane-webchannel", read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"))},
      {"orvane-bridge", bridge_client_source()},
  };
  for (const auto& [name, source] : sources) {
    QWebEngineScript script;
    script.setName(QString::fromLatin1(name));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    // Only the top frame gets the channel and the bridge; sub-frames run without them.
    script.setRunsOnSubFrames(false);
    scripts.push_back(script);
  }
  return scripts;
}

// lround rounds halves away from zero: 799.5 by 600.4 gives 800 by 600.
QSize rounded_size(double width, double height) {
  return QSize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}

}  // namespace

std::string app_page_url(std::string_view page) { return page_url(pages_source(), page); }

WindowFactory::WindowFactory(const CommandHandler* commands, MainPoster poster)
    : commands_(commands),
      poster_(std::move(poster)),
      bridge_scripts_((load_shell_resources(), make_bridge_scripts())),
      scheme_(std::make_unique<AssetSchemeHandler>()),
      app_profile_(std::make_unique<QWebEngineProfile>()) {
  // The application's pages keep nothing on disk; they are served from the
  // executable.
  app_profile_->installUrlSchemeHandler(
      QByteArray(APP_SCHEME.data(), static_cast<qsizetype>(APP_SCHEME.size())), scheme_.get());
}

WindowFactory::~WindowFactory() = default;

QWebEngineProfile& WindowFactory::outside_profile() {
  // Created on the first outside window, so a run without one never touches the webchat folder.
  if (!outside_profile_) {
    // Outside sites (the web chat) keep their logins between starts, in a
    // store of their own that the application's pages never share.
    outside_profile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("webchat"));
    const QString folder = QString::fromStdString((local_data_dir() / "webchat").string());
    outside_profile_->setPersistentStoragePath(folder);
    outside_profile_->setCachePath(folder + QStringLiteral("/cache"));
    outside_profile_->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
  }
  return *outside_profile_;
}

std::unique_ptr<WebWindow> WindowFactory::app_window(const std::string& label,
                                                     std::string_view page, bool hide_on_close,
                                                     bool load_now) {
  // The page has no parent yet; the WebWindow constructor parents it to the view.
  auto* web_page = new AppPage(app_profile_.get());
  // Every application page gets both bridge scripts, with or without a bridge.
  for (const QWebEngineScript& script : bridge_scripts_) web_page->scripts().insert(script);
  auto window = std::make_unique<WebWindow>(label, web_page, hide_on_close);
  if (is_app_window(label)) {
    // The channel starts without a parent; attach_bridge hands it and the bridge to the window, so
    // both go with it.
    auto* channel = new QWebChannel();
    auto* bridge = new PageBridge(label, web_page, window.get(), commands_, poster_);
    // Pages reach the bridge under the name "orvane" on the channel.
    channel->registerObject(QStringLiteral("orvane"), bridge);
    web_page->setWebChannel(channel, QWebEngineScript::MainWorld);
    window->attach_bridge(bridge, channel);
  }
  const QUrl address(qstring(app_page_url(page)));
  if (load_now) {
    // navigate loads now even though the window is not yet shown.
    window->navigate(address);
  } else {
    window->load_when_first_shown(address);
  }
  return window;
}

std::unique_ptr<WebWindow> WindowFactory::outside_window(const std::string& label,
                                                         std::string_view address) {
  auto* web_page = new OutsidePage(&outside_profile());
  // Outside windows always hide on close and always wait for their first show.
  auto window = std::make_unique<WebWindow>(label, web_page, true);
  window->load_when_first_shown(QUrl(qstring(address)));
  return window;
}

std::unique_ptr<WebWindow> WindowFactory::configured_window(const WindowConfig& config,
                                                            DropTarget& drops) {
  // The island shows from the start: its page loads at once.
  auto window = app_window(std::string(config.label), config.page, false, true);
  Qt::WindowFlags flags = Qt::Window;
  if (!config.decorations) flags |= Qt::FramelessWindowHint;
  if (!config.shadow) flags |= Qt::NoDropShadowWindowHint;
  if (config.always_on_top) {
    flags |= Qt::WindowStaysOnTopHint;
    // Such a manager would put the window where it likes, under the others.
    if (window_manager_lacks_above()) {
      flags |= Qt::X11BypassWindowManagerHint;
      write_log("display: the window manager keeps no window above others; the " +
                std::string(config.label) + " window places itself");
    }
  }
  if (config.skip_taskbar) flags |= Qt::Tool;
  if (!config.focus_on_create) flags |= Qt::WindowDoesNotAcceptFocus;
  // setWindowFlags runs before the native window is created below, so the flags apply to it from
  // the start.
  window->setWindowFlags(flags);
  if (!config.focus_on_create) window->setAttribute(Qt::WA_ShowWithoutActivating);
  if (config.transparent) {
    // The widget attribute alone is not enough: the page paints its own background unless it too
    // is made transparent.
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->page()->setBackgroundColor(Qt::transparent);
  }
  window->setWindowTitle(qstring(config.title));
  const QSize size = rounded_size(config.width, config.height);
  if (config.resizable) {
    window->resize(size);
  } else {
    // A fixed size also stops the user from resizing the window.
    window->setFixedSize(size);
  }
  // Forces the native window into existence so that windowHandle() below is not null.
  window->winId();
  // The results of these native hints are deliberately discarded.
  if (config.skip_taskbar) (void)set_skip_taskbar(*window->windowHandle());
  if (!config.shadow) (void)set_no_shadow(*window->windowHandle());
  if (!config.shadow || !config.focus_on_create) {
    // Created only when one of its two marks is needed.
    new WindowManagerMarks(*window->windowHandle(), {.no_frame_shadow = !config.shadow,
                                                     .no_attention = !config.focus_on_create});
  }
  // Attached to the view, which receives the drops, not to the window.
  if (config.file_drops) new DragReporter(window->view(), drops);
  return window;
}

std::unique_ptr<WebWindow> WindowFactory::secondary_window(const WindowSpec& spec) {
  // With an outside address the spec's page is taken as the site's address, and hide_on_close is
  // not used.
  auto window = spec.outside_address ? outside_window(spec.label, spec.page)
                                     : app_window(spec.label, spec.page, spec.hide_on_close, false);
  window->setWindowTitle(qstring(spec.title));
  const QSize size = rounded_size(spec.width, spec.height);
  window->resize(size);
  // The minimum size is set after the resize; a window that is not resizable is then fixed at its
  // full size, overriding both.
  window->setMinimumSize(rounded_size(spec.min_width, spec.min_height));
  if (!spec.resizable) window->setFixedSize(size);
  if (spec.centered) {
    // With no primary screen the window stays where Qt puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect area(QPoint(), size);
      // Over an available area of 1920 by 1040 at the origin, an 800 by 600 window gets its
      // top-left corner at (560, 220).
      area.moveCenter(screen->availableGeometry().center());
      window->move(area.topLeft());
    }
  }
  return window;
}

}  // namespace orvane
