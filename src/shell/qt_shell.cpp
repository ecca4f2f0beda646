#include "shell/qt_shell.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include "core/identity/identity.h"
#include "core/system/log.h"
#include "shell/first_expose.h"
#include "shell/input_passthrough.h"
#include "shell/keyboard_focus.h"
#include "shell/message_dialog.h"
#include "shell/page_bridge.h"
#include "shell/program_icon.h"
#include "shell/qt_text.h"
#include "shell/start_trace.h"
#include "shell/window_hints.h"

namespace orvane {
namespace {

constexpr auto DEFERRED_WINDOWS_LATEST = std::chrono::seconds(3);

QIcon icon_from(const std::optional<IconImage>& image) {
  if (!image || image->width == 0 || image->height == 0) return {};
  const QImage picture(image->rgba.data(), static_cast<int>(image->width),
                       static_cast<int>(image->height), static_cast<qsizetype>(image->width) * 4,
                       QImage::Format_RGBA8888);
  return QIcon(QPixmap::fromImage(picture.copy()));
}

// The program's own icon; the context's image only where the SVG cannot be
// drawn.
QIcon window_icon(const std::optional<IconImage>& fallback) {
  QIcon icon = program_icon();
  return icon.isNull() ? icon_from(fallback) : icon;
}

// A window outside the window manager (sway, weston: the island where the
// manager keeps no window above others) gets no focus from a manager, and a
// compositor's own takes back at once what the window sets itself.
bool bypasses_manager(const QWindow& window) {
  return window.flags().testFlag(Qt::X11BypassWindowManagerHint);
}

std::string window_not_found(std::string_view label) {
  return "window not found: " + std::string(label);
}

// The answer of a main-thread-only method called from another thread: its Qt
// objects belong to the main thread, so nothing is touched.
std::unexpected<std::string> refused_off_main(std::string_view method) {
  std::string text = "shell: " + std::string(method) + " refused off the main thread";
  write_log(text);
  Q_ASSERT_X(false, "QtShell", text.c_str());
  return std::unexpected(std::move(text));
}

}  // namespace

QtShell::QtShell(const AppContext& context, const CommandHandler* commands, QObject* main_object)
    : poster_(main_object), icon_(window_icon(context.default_icon)), factory_(commands, poster_) {
  if (!icon_.isNull()) QApplication::setWindowIcon(icon_);
}

QtShell::~QtShell() { shut_down(); }

void QtShell::shut_down() {
  poster_.close();
  trays_.clear();
  windows_.clear();
}

WebWindow* QtShell::find(std::string_view label) const {
  auto found = windows_.find(label);
  if (found == windows_.end() && std::ranges::any_of(deferred_, [label](const WindowSpec& spec) {
        return spec.label == label;
      })) {
    const_cast<QtShell*>(this)->build_deferred_windows();
    found = windows_.find(label);
  }
  return found == windows_.end() ? nullptr : found->second.get();
}

void QtShell::on_island_on_screen(std::function<void()> callback) {
  on_island_on_screen_ = std::move(callback);
}

void QtShell::build_deferred_windows() {
  island_on_screen_ = true;
  if (auto callback = std::exchange(on_island_on_screen_, nullptr)) callback();
  // In the order they were asked for.
  auto specs = std::move(deferred_);
  deferred_.clear();
  for (const WindowSpec& spec : specs) keep_window(factory_.secondary_window(spec));
}

template <typename Operation>
std::invoke_result_t<Operation&, WebWindow&> QtShell::with_window(std::string_view label,
                                                                  Operation operation) const {
  WebWindow* window = find(label);
  if (!window) return std::unexpected(window_not_found(label));
  return operation(*window);
}

WebWindow* QtShell::keep_window(std::unique_ptr<WebWindow> window) {
  WebWindow* raw = window.get();
  new GeometryWatch(raw, [this, raw] { remember_geometry(*raw); });
  remember_geometry(*raw);
  windows_[raw->label()] = std::move(window);
  return raw;
}

bool QtShell::on_main_thread() const { return QThread::currentThread() == main_thread_; }

void QtShell::remember_geometry(const WebWindow& window) {
  geometry_.remember(window.label(), measure(window));
}

Status QtShell::create_configured_window(const WindowConfig& config) {
  if (find(config.label)) return fail("a window named " + std::string(config.label) + " exists");
  WebWindow* window = keep_window(factory_.configured_window(config, drop_target_));
  if (config.visible) window->show();
  trace_island_start(*window);
  if (config.label == ISLAND_LABEL && window->windowHandle()) {
    QWindow& handle = *window->windowHandle();
    on_first_expose(handle, [this, &handle] {
      // Mapped as a tool window, which took no keyboard; clicked from now on
      // as an ordinary one, which may take it.
      if (bypasses_manager(handle)) (void)mark_as_ordinary_window(handle);
      poster_.post([this] { build_deferred_windows(); });
    });
    // Should the window system never show it, the windows come all the same.
    QTimer::singleShot(DEFERRED_WINDOWS_LATEST, window, [this] { build_deferred_windows(); });
  }
  return ok();
}

Status QtShell::create_window(const WindowSpec& spec) {
  if (!on_main_thread()) return refused_off_main("create_window");
  if (find(spec.label)) return fail("a window named " + spec.label + " exists");
  if (!spec.visible && !island_on_screen_ && find(ISLAND_LABEL)) {
    deferred_.push_back(spec);
    return ok();
  }
  WebWindow* window = keep_window(factory_.secondary_window(spec));
  if (spec.visible) window->show();
  return ok();
}

Status QtShell::emit(const EventTarget& target, std::string_view event, std::string payload_json) {
  poster_.post([this, target, name = qstring(event), payload = qstring(payload_json)] {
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

void QtShell::request_exit(int code) {
  if (!on_main_thread()) {
    (void)refused_off_main("request_exit");
    return;
  }
  QCoreApplication::exit(code);
}

std::expected<std::vector<Display>, std::string> QtShell::displays() { return displays_.all(); }

std::optional<Display> QtShell::primary_display() { return displays_.primary(); }

std::optional<PointerState> QtShell::pointer_state() { return pointer_.state(); }

bool QtShell::has_window(std::string_view label) {
  if (!on_main_thread()) return geometry_.find(label).has_value();
  return find(label) != nullptr;
}

// The window on the main thread, the kept copy elsewhere.
std::expected<WindowGeometry, std::string> QtShell::window_geometry(std::string_view label) {
  if (!on_main_thread()) {
    if (auto kept = geometry_.find(label)) return *kept;
    return std::unexpected(window_not_found(label));
  }
  return with_window(label, [](WebWindow& window) -> std::expected<WindowGeometry, std::string> {
    return measure(window);
  });
}

Status QtShell::set_size(std::string_view label, PhysicalSize size) {
  if (!on_main_thread()) return refused_off_main("set_size");
  return with_window(label, [size](WebWindow& window) -> Status {
    const QSize logical = logical_size(window, size);
    if (window.minimumSize() == window.maximumSize()) {
      window.setFixedSize(logical);
    } else {
      window.resize(logical);
    }
    // A resize may bring back an input area on some window systems; a window
    // that lets clicks through gets its empty one again.
    if (window.ignores_cursor && window.windowHandle()) {
      return set_input_passthrough(*window.windowHandle(), true);
    }
    return ok();
  });
}

Status QtShell::set_position(std::string_view label, PhysicalPosition position) {
  if (!on_main_thread()) return refused_off_main("set_position");
  return with_window(label, [position](WebWindow& window) -> Status {
    window.move(logical_position(position));
    return ok();
  });
}

Status QtShell::set_always_on_top(std::string_view label, bool on_top) {
  if (!on_main_thread()) return refused_off_main("set_always_on_top");
  return with_window(label, [on_top](WebWindow& window) -> Status {
    window.winId();
    window.windowHandle()->setFlag(Qt::WindowStaysOnTopHint, on_top);
    return ok();
  });
}

Status QtShell::set_ignore_cursor_events(std::string_view label, bool ignore) {
  if (!on_main_thread()) {
    // The watcher switches click-through from its own thread: the window is
    // changed on the main thread, in order with everything posted before.
    if (!geometry_.find(label)) return fail(window_not_found(label));
    post_to_main([this, name = std::string(label), ignore] {
      (void)set_ignore_cursor_events(name, ignore);
    });
    return ok();
  }
  return with_window(label, [ignore](WebWindow& window) -> Status {
    window.winId();
    window.ignores_cursor = ignore;
    return set_input_passthrough(*window.windowHandle(), ignore);
  });
}

bool QtShell::has_window_shapes() { return shapes_.available(); }

Status QtShell::set_window_shape(std::string_view label, const WindowShape& shape) {
  if (!on_main_thread()) return refused_off_main("set_window_shape");
  return with_window(label, [this, label, &shape](WebWindow& window) -> Status {
    window.winId();
    return shapes_.set(label, *window.windowHandle(), shape);
  });
}

Status QtShell::set_focusable(std::string_view label, bool focusable) {
  if (!on_main_thread()) return refused_off_main("set_focusable");
  return with_window(label, [focusable](WebWindow& window) -> Status {
    window.winId();
    QWindow& handle = *window.windowHandle();
    handle.setFlag(Qt::WindowDoesNotAcceptFocus, !focusable);
    // The keyboard taken by set_focus goes back with the focus.
    if (!focusable && window.holds_keyboard) {
      handle.setKeyboardGrabEnabled(false);
      window.holds_keyboard = false;
    }
    if (!bypasses_manager(handle)) return ok();
    return handle.isExposed() ? mark_as_ordinary_window(handle) : ok();
  });
}

Status QtShell::show(std::string_view label) {
  if (!on_main_thread()) return refused_off_main("show");
  return with_window(label, [](WebWindow& window) -> Status {
    window.show();
    return ok();
  });
}

Status QtShell::hide(std::string_view label) {
  if (!on_main_thread()) return refused_off_main("hide");
  return with_window(label, [](WebWindow& window) -> Status {
    window.hide();
    return ok();
  });
}

Status QtShell::unminimize(std::string_view label) {
  if (!on_main_thread()) return refused_off_main("unminimize");
  return with_window(label, [](WebWindow& window) -> Status {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    return ok();
  });
}

Status QtShell::set_focus(std::string_view label) {
  if (!on_main_thread()) return refused_off_main("set_focus");
  // Another window of the program given the focus gets the keys: a window
  // outside the window manager lets go of the keyboard it holds.
  for (const auto& [name, other] : windows_) {
    if (name == label || !other->holds_keyboard) continue;
    other->windowHandle()->setKeyboardGrabEnabled(false);
    other->holds_keyboard = false;
  }
  return with_window(label, [](WebWindow& window) -> Status {
    window.raise();
    QWindow* handle = window.windowHandle();
    if (handle && bypasses_manager(*handle)) {
      // No manager hands such a window the focus, and focus it sets itself is
      // taken back at once: it holds the keyboard instead, until it lets the
      // focus go (set_focusable false). Keys reach it while the compositor
      // sends them to any window of the X server (on sway, once the window
      // was clicked).
      window.holds_keyboard = handle->setKeyboardGrabEnabled(true);
      return window.holds_keyboard ? ok() : fail("the keyboard is held by another program");
    }
    // A window shown without activation (the island) asks for the focus
    // only when the user acts on it: it asks as the user.
    if (handle && window.testAttribute(Qt::WA_ShowWithoutActivating) &&
        activate_for_user(*handle)) {
      return ok();
    }
    window.activateWindow();
    return ok();
  });
}

Status QtShell::set_title(std::string_view label, std::string_view title) {
  if (!on_main_thread()) return refused_off_main("set_title");
  return with_window(label, [title](WebWindow& window) -> Status {
    window.setWindowTitle(qstring(title));
    return ok();
  });
}

std::expected<std::string, std::string> QtShell::current_url(std::string_view label) {
  if (!on_main_thread()) return refused_off_main("current_url");
  return with_window(label, [](WebWindow& window) -> std::expected<std::string, std::string> {
    return utf8(window.address().toString(QUrl::FullyEncoded));
  });
}

Status QtShell::navigate(std::string_view label, std::string_view url) {
  if (!on_main_thread()) return refused_off_main("navigate");
  return with_window(label, [url](WebWindow& window) -> Status {
    const QUrl address(qstring(url), QUrl::StrictMode);
    if (!address.isValid() || address.isRelative()) {
      return fail("invalid address: " + std::string(url));
    }
    window.navigate(address);
    return ok();
  });
}

Status QtShell::add_tool_window_style(std::string_view label) {
  if (!on_main_thread()) return refused_off_main("add_tool_window_style");
  return with_window(label, [](WebWindow& window) -> Status {
    window.winId();
    QWindow& handle = *window.windowHandle();
    handle.setFlag(Qt::WindowDoesNotAcceptFocus, true);
    return set_skip_taskbar(handle);
  });
}

Status QtShell::create_tray(std::string_view tray_id, std::string_view tooltip,
                            const std::vector<TrayMenuEntry>& menu, TrayMenuHandler on_menu) {
  if (!on_main_thread()) return refused_off_main("create_tray");
  if (trays_.find(tray_id) != trays_.end())
    return fail("a tray icon named " + std::string(tray_id) + " exists");
  auto tray = std::make_unique<Tray>(std::string(tray_id), icon_, std::move(on_menu));
  tray->set_menu(menu);
  tray->set_tooltip(qstring(tooltip));
  trays_[std::string(tray_id)] = std::move(tray);
  return ok();
}

Status QtShell::update_tray(std::string_view tray_id, const std::vector<TrayMenuEntry>& menu,
                            std::string_view tooltip) {
  if (!on_main_thread()) return refused_off_main("update_tray");
  const auto found = trays_.find(tray_id);
  if (found == trays_.end()) return fail("tray icon not found: " + std::string(tray_id));
  found->second->set_menu(menu);
  found->second->set_tooltip(qstring(tooltip));
  return ok();
}

Status QtShell::show_message_dialog(const MessageDialog& dialog, DialogAnswer on_answer) {
  if (!on_main_thread()) return refused_off_main("show_message_dialog");
  open_message_dialog(dialog, std::move(on_answer));
  return ok();
}

const Tray* QtShell::tray(std::string_view tray_id) const {
  const auto found = trays_.find(tray_id);
  return found == trays_.end() ? nullptr : found->second.get();
}

}  // namespace orvane
