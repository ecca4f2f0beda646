#include "shell/qt_shell.h"

#include <cmath>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWebChannel>
#include <QWebEngineScriptCollection>
#include <QWindow>

#include "core/desktop/capabilities.h"
#include "core/desktop/identity.h"
#include "core/system/folders.h"
#include "shell/desktop_shell.h"
#include "shell/drag_reporter.h"
#include "shell/geometry_watch.h"
#include "shell/message_dialog.h"
#include "shell/page_bridge.h"

// The shell's own resources live in this static library: nothing else would
// pull them into the program.
static void load_shell_resources() { Q_INIT_RESOURCE(shell); }

namespace orvane {
namespace {

QString qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

QIcon icon_from(const std::optional<IconImage>& image) {
  if (!image || image->width == 0 || image->height == 0) return {};
  const QImage picture(image->rgba.data(), static_cast<int>(image->width),
                       static_cast<int>(image->height), static_cast<qsizetype>(image->width) * 4,
                       QImage::Format_RGBA8888);
  return QIcon(QPixmap::fromImage(picture.copy()));
}

QString read_resource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The web-channel client and the shell's bootstrap, run in the page's own
// world before any of its scripts. Scripts injected this way are not subject
// to the page's content security policy.
std::vector<QWebEngineScript> make_bridge_scripts() {
  std::vector<QWebEngineScript> scripts;
  const std::pair<const char*, QString> sources[] = {
      {"orvane-webchannel", read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"))},
      {"orvane-bridge", read_resource(QStringLiteral(":/orvane/bridge_client.js"))},
  };
  for (const auto& [name, source] : sources) {
    QWebEngineScript script;
    script.setName(QString::fromLatin1(name));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    scripts.push_back(script);
  }
  return scripts;
}

// A window's screen in physical pixels: Qt keeps a screen's origin and
// scales sizes and offsets from it.
struct ScreenFrame {
  QPoint origin;
  double scale = 1.0;
};

ScreenFrame frame_of(const QScreen* screen) {
  if (!screen) return {};
  return {screen->geometry().topLeft(), screen->devicePixelRatio()};
}

Display display_of(const QScreen& screen) {
  const QRect area = screen.geometry();
  const double scale = screen.devicePixelRatio();
  Display display;
  if (!screen.name().isEmpty()) display.name = utf8(screen.name());
  display.x = area.x();
  display.y = area.y();
  display.width = static_cast<std::uint32_t>(std::lround(area.width() * scale));
  display.height = static_cast<std::uint32_t>(std::lround(area.height() * scale));
  display.scale = scale;
  return display;
}

}  // namespace

std::string app_page_url(std::string_view page) {
  std::string url = std::string(APP_ORIGIN) + "/";
  url += page.starts_with('/') ? page.substr(1) : page;
  return url;
}

QtShell::QtShell(const AppContext& context, const CommandHandler* commands, QObject* main_object)
    : commands_(commands),
      poster_(main_object),
      icon_(icon_from(context.default_icon)),
      bridge_scripts_((load_shell_resources(), make_bridge_scripts())),
      scheme_(std::make_unique<AssetSchemeHandler>()),
      app_profile_(std::make_unique<QWebEngineProfile>()),
      screen_watch_(std::make_unique<QObject>()) {
  // The application's pages keep nothing on disk; they are served from the
  // executable.
  app_profile_->installUrlSchemeHandler(
      QByteArray(APP_SCHEME.data(), static_cast<qsizetype>(APP_SCHEME.size())), scheme_.get());
  if (!icon_.isNull()) QApplication::setWindowIcon(icon_);

  auto watch_screen = [this](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, screen_watch_.get(),
                     [this] { refresh_displays(); });
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, screen_watch_.get(),
                     [this] { refresh_displays(); });
  };
  for (QScreen* screen : QGuiApplication::screens()) watch_screen(screen);
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, screen_watch_.get(),
                   [this, watch_screen](QScreen* s) {
                     watch_screen(s);
                     refresh_displays();
                   });
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, screen_watch_.get(),
                   [this] { refresh_displays(); });
  QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, screen_watch_.get(),
                   [this] { refresh_displays(); });
  refresh_displays();
}

QtShell::~QtShell() { shut_down(); }

void QtShell::shut_down() {
  poster_.close();
  trays_.clear();
  windows_.clear();
}

QWebEngineProfile& QtShell::outside_profile() {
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

void QtShell::refresh_displays() {
  std::vector<Display> list;
  for (const QScreen* screen : QGuiApplication::screens()) list.push_back(display_of(*screen));
  std::optional<Display> primary;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) primary = display_of(*screen);
  std::lock_guard guard(displays_lock_);
  displays_ = std::move(list);
  primary_ = std::move(primary);
}

WebWindow* QtShell::find(std::string_view label) const {
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

std::expected<WebWindow*, std::string> QtShell::window_or_error(std::string_view label) const {
  if (WebWindow* window = find(label)) return window;
  return std::unexpected<std::string>("window not found: " + std::string(label));
}

WebWindow* QtShell::add_app_window(const std::string& label, std::string_view page,
                                   bool hide_on_close) {
  auto* web_page = new AppPage(app_profile_.get());
  for (const QWebEngineScript& script : bridge_scripts_) web_page->scripts().insert(script);
  auto window = std::make_unique<WebWindow>(label, web_page, hide_on_close);
  if (is_app_window(label)) {
    auto* channel = new QWebChannel();
    auto* bridge = new PageBridge(label, web_page, window.get(), commands_, poster_);
    channel->registerObject(QStringLiteral("orvane"), bridge);
    web_page->setWebChannel(channel, QWebEngineScript::MainWorld);
    window->attach_bridge(bridge, channel);
  }
  window->view()->setUrl(QUrl(qstring(app_page_url(page))));
  return keep_window(std::move(window));
}

WebWindow* QtShell::add_outside_window(const std::string& label, std::string_view address) {
  auto* web_page = new OutsidePage(&outside_profile());
  auto window = std::make_unique<WebWindow>(label, web_page, true);
  window->view()->setUrl(QUrl(qstring(address)));
  return keep_window(std::move(window));
}

WebWindow* QtShell::keep_window(std::unique_ptr<WebWindow> window) {
  WebWindow* raw = window.get();
  new GeometryWatch(raw, [this, raw] { remember_geometry(*raw); });
  remember_geometry(*raw);
  windows_[raw->label()] = std::move(window);
  return raw;
}

bool QtShell::on_main_thread() const { return QThread::currentThread() == main_thread_; }

QtShell::WindowGeometry QtShell::measure(const WebWindow& window) const {
  const ScreenFrame frame = frame_of(window.screen());
  const QPoint at = window.frameGeometry().topLeft() - frame.origin;
  const double scale = window.devicePixelRatioF();
  return WindowGeometry{
      PhysicalPosition{
          frame.origin.x() + static_cast<std::int32_t>(std::lround(at.x() * frame.scale)),
          frame.origin.y() + static_cast<std::int32_t>(std::lround(at.y() * frame.scale))},
      PhysicalSize{static_cast<std::uint32_t>(std::lround(window.width() * scale)),
                   static_cast<std::uint32_t>(std::lround(window.height() * scale))},
      scale};
}

void QtShell::remember_geometry(const WebWindow& window) {
  const WindowGeometry geometry = measure(window);
  std::lock_guard guard(geometry_lock_);
  geometry_[window.label()] = geometry;
}

std::optional<QtShell::WindowGeometry> QtShell::remembered_geometry(std::string_view label) {
  std::lock_guard guard(geometry_lock_);
  const auto found = geometry_.find(label);
  if (found == geometry_.end()) return std::nullopt;
  return found->second;
}

Status QtShell::create_configured_window(const WindowConfig& config) {
  if (find(config.label)) return fail("a window named " + std::string(config.label) + " exists");
  const std::string label(config.label);
  WebWindow* window = add_app_window(label, config.page, false);
  Qt::WindowFlags flags = Qt::Window;
  if (!config.decorations) flags |= Qt::FramelessWindowHint;
  if (!config.shadow) flags |= Qt::NoDropShadowWindowHint;
  if (config.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  if (config.skip_taskbar) flags |= Qt::Tool;
  if (!config.focus_on_create) flags |= Qt::WindowDoesNotAcceptFocus;
  window->setWindowFlags(flags);
  if (!config.focus_on_create) window->setAttribute(Qt::WA_ShowWithoutActivating);
  if (config.transparent) {
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->page()->setBackgroundColor(Qt::transparent);
  }
  window->setWindowTitle(qstring(config.title));
  const QSize size(static_cast<int>(std::lround(config.width)),
                   static_cast<int>(std::lround(config.height)));
  if (config.resizable) {
    window->resize(size);
  } else {
    window->setFixedSize(size);
  }
  window->winId();
  if (config.skip_taskbar) (void)set_skip_taskbar(*window->windowHandle());
  if (config.file_drops) new DragReporter(window->view(), drop_target_);
  if (config.visible) window->show();
  return ok();
}

Status QtShell::create_window(const WindowSpec& spec) {
  if (find(spec.label)) return fail("a window named " + spec.label + " exists");
  WebWindow* window = spec.outside_address
                          ? add_outside_window(spec.label, spec.page)
                          : add_app_window(spec.label, spec.page, spec.hide_on_close);
  window->setWindowTitle(qstring(spec.title));
  const QSize size(static_cast<int>(std::lround(spec.width)),
                   static_cast<int>(std::lround(spec.height)));
  window->resize(size);
  window->setMinimumSize(static_cast<int>(std::lround(spec.min_width)),
                         static_cast<int>(std::lround(spec.min_height)));
  if (!spec.resizable) window->setFixedSize(size);
  if (spec.centered) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect area(QPoint(), size);
      area.moveCenter(screen->availableGeometry().center());
      window->move(area.topLeft());
    }
  }
  if (spec.visible) window->show();
  return ok();
}

Status QtShell::emit(const EventTarget& target, std::string_view event, std::string payload_json) {
  poster_.post(
      [this, target, name = qstring(event), payload = QString::fromStdString(payload_json)] {
        // Events reach the application's windows only; outside pages have no bridge.
        for (const auto& [label, window] : windows_) {
          if (!window->bridge()) continue;
          if (target.label && *target.label != label) continue;
          window->bridge()->deliver_event(name, payload);
        }
      });
  return ok();
}

void QtShell::post_to_main(std::function<void()> task) { poster_.post(std::move(task)); }

void QtShell::request_exit(int code) { QCoreApplication::exit(code); }

std::expected<std::vector<Display>, std::string> QtShell::displays() {
  std::lock_guard guard(displays_lock_);
  return displays_;
}

std::optional<Display> QtShell::primary_display() {
  std::lock_guard guard(displays_lock_);
  return primary_;
}

std::optional<PointerPosition> QtShell::cursor_position() { return pointer_.position(); }

bool QtShell::left_button_down() { return pointer_.left_button_down(); }

bool QtShell::has_window(std::string_view label) {
  if (!on_main_thread()) return remembered_geometry(label).has_value();
  return find(label) != nullptr;
}

// The geometry queries read the window on the main thread and the kept copy
// elsewhere.
std::expected<QtShell::WindowGeometry, std::string> QtShell::geometry_of(std::string_view label) {
  if (!on_main_thread()) {
    if (auto kept = remembered_geometry(label)) return *kept;
    return std::unexpected<std::string>("window not found: " + std::string(label));
  }
  auto window = window_or_error(label);
  if (!window) return std::unexpected(window.error());
  return measure(**window);
}

std::expected<PhysicalPosition, std::string> QtShell::outer_position(std::string_view label) {
  auto geometry = geometry_of(label);
  if (!geometry) return std::unexpected(geometry.error());
  return geometry->position;
}

std::expected<PhysicalSize, std::string> QtShell::inner_size(std::string_view label) {
  auto geometry = geometry_of(label);
  if (!geometry) return std::unexpected(geometry.error());
  return geometry->size;
}

std::expected<double, std::string> QtShell::scale_factor(std::string_view label) {
  auto geometry = geometry_of(label);
  if (!geometry) return std::unexpected(geometry.error());
  return geometry->scale;
}

Status QtShell::set_size(std::string_view label, PhysicalSize size) {
  auto window = window_or_error(label);
  if (!window) return fail(window.error());
  WebWindow* w = *window;
  const double scale = w->devicePixelRatioF();
  const QSize logical(static_cast<int>(std::lround(size.width / scale)),
                      static_cast<int>(std::lround(size.height / scale)));
  if (w->minimumSize() == w->maximumSize()) {
    w->setFixedSize(logical);
  } else {
    w->resize(logical);
  }
  // A resize may bring back an input area on some window systems; a window
  // that lets clicks through gets its empty one again.
  if (w->ignores_cursor && w->windowHandle())
    return set_input_passthrough(*w->windowHandle(), true);
  return ok();
}

Status QtShell::set_position(std::string_view label, PhysicalPosition position) {
  auto window = window_or_error(label);
  if (!window) return fail(window.error());
  // The screen that holds the physical point decides the scale.
  ScreenFrame frame = frame_of(QGuiApplication::primaryScreen());
  for (const QScreen* screen : QGuiApplication::screens()) {
    const Display d = display_of(*screen);
    if (position.x >= d.x && position.y >= d.y &&
        position.x < d.x + static_cast<std::int64_t>(d.width) &&
        position.y < d.y + static_cast<std::int64_t>(d.height)) {
      frame = frame_of(screen);
      break;
    }
  }
  const QPoint logical(
      frame.origin.x() +
          static_cast<int>(std::lround((position.x - frame.origin.x()) / frame.scale)),
      frame.origin.y() +
          static_cast<int>(std::lround((position.y - frame.origin.y()) / frame.scale)));
  (*window)->move(logical);
  return ok();
}

Status QtShell::set_always_on_top(std::string_view label, bool on_top) {
  auto window = window_or_error(label);
  if (!window) return fail(window.error());
  (*window)->winId();
  (*window)->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, on_top);
  return ok();
}

Status QtShell::set_ignore_cursor_events(std::string_view label, bool ignore) {
  if (!on_main_thread()) {
    // The watcher switches click-through from its own thread: the window is
    // changed on the main thread, in order with everything posted before.
    if (!remembered_geometry(label)) return fail("window not found: " + std::string(label));
    post_to_main([this, name = std::string(label), ignore] {
      (void)set_ignore_cursor_events(name, ignore);
    });
    return ok();
  }
  auto window = window_or_error(label);
  if (!window) return fail(window.error());
  (*window)->winId();
  (*window)->ignores_cursor = ignore;
  return set_input_passthrough(*(*window)->windowHandle(), ignore);
}

Status QtShell::set_focusable(std::string_view label, bool focusable) {
  auto window = window_or_error(label);
  if (!window) return fail(window.error());
  (*window)->winId();
  (*window)->windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, !focusable);
  return ok();
}

Status QtShell::show(std::string_view label) {
  auto window = window_or_error(label);
  if (!window) return fail(window.error());
  (*window)->show();
  return ok();
}

Status QtShell::hide(std::string_view label) {
  auto window = window_or_error(label);
  if (!window) return fail(window.error());
  (*window)->hide();
  return ok();
}

Status QtShell::unminimize(std::string_view label) {
  auto window = window_or_error(label);
  if (!window) return fail(window.error());
  (*window)->setWindowState((*window)->windowState() & ~Qt::WindowMinimized);
  return ok();
}

Status QtShell::set_focus(std::string_view label) {
  auto window = window_or_error(label);
  if (!window) return fail(window.error());
  (*window)->raise();
  (*window)->activateWindow();
  return ok();
}

Status QtShell::set_title(std::string_view label, std::string_view title) {
  auto window = window_or_error(label);
  if (!window) return fail(window.error());
  (*window)->setWindowTitle(qstring(title));
  return ok();
}

std::expected<std::string, std::string> QtShell::current_url(std::string_view label) {
  auto window = window_or_error(label);
  if (!window) return std::unexpected(window.error());
  return utf8((*window)->page()->url().toString(QUrl::FullyEncoded));
}

Status QtShell::navigate(std::string_view label, std::string_view url) {
  auto window = window_or_error(label);
  if (!window) return fail(window.error());
  const QUrl address(qstring(url), QUrl::StrictMode);
  if (!address.isValid() || address.isRelative())
    return fail("invalid address: " + std::string(url));
  (*window)->page()->setUrl(address);
  return ok();
}

Status QtShell::add_tool_window_style(std::string_view label) {
  auto window = window_or_error(label);
  if (!window) return fail(window.error());
  (*window)->winId();
  QWindow& handle = *(*window)->windowHandle();
  handle.setFlag(Qt::WindowDoesNotAcceptFocus, true);
  return set_skip_taskbar(handle);
}

Status QtShell::create_tray(std::string_view tray_id, std::string_view tooltip,
                            const std::vector<TrayMenuEntry>& menu, TrayMenuHandler on_menu) {
  if (trays_.find(tray_id) != trays_.end())
    return fail("a tray icon named " + std::string(tray_id) + " exists");
  auto tray = std::make_unique<Tray>(std::string(tray_id), icon_, std::move(on_menu));
  tray->set_menu(menu);
  tray->set_tooltip(qstring(tooltip));
  trays_[std::string(tray_id)] = std::move(tray);
  return ok();
}

Status QtShell::set_tray_menu(std::string_view tray_id, const std::vector<TrayMenuEntry>& menu) {
  const auto found = trays_.find(tray_id);
  if (found == trays_.end()) return fail("tray icon not found: " + std::string(tray_id));
  found->second->set_menu(menu);
  return ok();
}

Status QtShell::set_tray_tooltip(std::string_view tray_id, std::string_view tooltip) {
  const auto found = trays_.find(tray_id);
  if (found == trays_.end()) return fail("tray icon not found: " + std::string(tray_id));
  found->second->set_tooltip(qstring(tooltip));
  return ok();
}

Status QtShell::show_message_dialog(const MessageDialog& dialog, DialogAnswer on_answer) {
  open_message_dialog(dialog, std::move(on_answer));
  return ok();
}

const Tray* QtShell::tray(std::string_view tray_id) const {
  const auto found = trays_.find(tray_id);
  return found == trays_.end() ? nullptr : found->second.get();
}

}  // namespace orvane
