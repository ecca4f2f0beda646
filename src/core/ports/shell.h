#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace orvane {

// Where an event goes: every application window, or the listeners registered
// under one window label.
struct EventTarget {
  std::optional<std::string> label;

  static EventTarget all_windows() { return {}; }
  static EventTarget window(std::string label) { return {std::move(label)}; }
  bool operator==(const EventTarget&) const = default;
};

// A display as the window system reports it, in physical pixels.
struct Display {
  std::optional<std::string> name;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double scale = 1.0;
  bool operator==(const Display&) const = default;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PointerPosition {
  double x = 0;
  double y = 0;
  bool operator==(const PointerPosition&) const = default;
};

// The pointer and the left button as read together.
struct PointerState {
  PointerPosition position;
  bool left_button = false;
  // Left-button presses the window system has reported so far, where it
  // reports each one: a count that only grows, so that a press released
  // between two reads still shows. None where only the sampled button is
  // known. A read that shows the button newly down has a count that
  // includes that press.
  std::optional<std::uint64_t> left_presses = std::nullopt;
  bool operator==(const PointerState&) const = default;
};

// A window's outer position, inner size and scale, in physical pixels.
struct WindowGeometry {
  PhysicalPosition position;
  PhysicalSize size;
  double scale = 1.0;
  bool operator==(const WindowGeometry&) const = default;
};

// A rectangle of a window's shape, in physical pixels from the window's
// top-left corner.
struct ShapeRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ShapeRect&) const = default;
};

// Where a window is seen and where it takes the pointer; none is the whole
// window, an empty list nowhere.
struct WindowShape {
  std::optional<std::vector<ShapeRect>> visible;
  std::optional<std::vector<ShapeRect>> input;
  bool operator==(const WindowShape&) const = default;
};

struct TrayMenuEntry {
  enum class Kind { Item, Separator };
  Kind kind = Kind::Item;
  std::string id;
  std::string label;

  static TrayMenuEntry item(std::string id, std::string label) {
    return {Kind::Item, std::move(id), std::move(label)};
  }
  static TrayMenuEntry separator() { return {Kind::Separator, {}, {}}; }
  bool operator==(const TrayMenuEntry&) const = default;
};

// A secondary window the setup hook builds: an embedded page of the
// application ("settings.html") or an outside address ("about:blank"). Sizes
// are logical pixels of the inner area.
struct WindowSpec {
  std::string label;
  std::string page;
  bool outside_address = false;
  std::string title;
  double width = 0;
  double height = 0;
  double min_width = 0;
  double min_height = 0;
  bool resizable = true;
  bool visible = false;
  bool centered = true;
  // A close request hides the window instead of closing it.
  bool hide_on_close = true;
  bool operator==(const WindowSpec&) const = default;
};

// Called on the main thread with the id of the clicked tray menu item.
using TrayMenuHandler = std::function<void(const std::string& id)>;

// A native message dialog with an accept and a decline button; the dialog
// facility's default kind and parent.
struct MessageDialog {
  std::string title;
  std::string message;
  std::string accept_label;
  std::string decline_label;
  bool operator==(const MessageDialog&) const = default;
};

// Called once: true for the accept button, false for the decline button or
// closing the dialog.
using DialogAnswer = std::function<void(bool accepted)>;

// What the core asks of the desktop shell: windows by label, displays, the
// pointer, events to the pages, the main thread, the tray, dialogs and exit.
// Each method says its thread. A main-thread-only method called from another
// thread is refused: the Qt shell logs it and answers an error (and stops a
// debug build), the tests' fake fails the test. Work for the main thread goes
// through post_to_main.
class Shell {
 public:
  virtual ~Shell() = default;

  // Events: the payload is JSON text. Any thread.
  virtual Status emit(const EventTarget& target, std::string_view event,
                      std::string payload_json) = 0;
  // Runs the task on the main thread, later, in the order posted. Any thread.
  virtual void post_to_main(std::function<void()> task) = 0;
  // Ends the event loop and the process with the code. Main thread.
  virtual void request_exit(int code) = 0;

  // Displays. Any thread.
  virtual std::expected<std::vector<Display>, std::string> displays() = 0;
  virtual std::optional<Display> primary_display() = 0;

  // The pointer in physical screen pixels and the left button, in one query,
  // with the count of presses where the window system keeps one. Any thread.
  virtual std::optional<PointerState> pointer_state() = 0;

  // Windows by label. Off the main thread these two read the copy of the
  // geometry the shell keeps. Any thread.
  virtual bool has_window(std::string_view label) = 0;
  virtual std::expected<WindowGeometry, std::string> window_geometry(std::string_view label) = 0;
  // Lets clicks pass through the window to what lies behind it. Any thread:
  // off the main thread the change is posted there.
  virtual Status set_ignore_cursor_events(std::string_view label, bool ignore) = 0;
  // Whether the window system routes the pointer by each window's own input
  // shape (X11): the island then takes clicks through set_window_shape, with
  // no switching of click-through. Any thread.
  virtual bool has_window_shapes() = 0;

  // Window operations. Main thread.
  // The window's input shape, and its visible shape where the window system
  // cannot show the window's transparency (no compositing manager): there
  // the shell applies it, and drops it again while a manager runs.
  // Fails where has_window_shapes is false.
  virtual Status set_window_shape(std::string_view label, const WindowShape& shape) = 0;
  virtual Status set_size(std::string_view label, PhysicalSize size) = 0;
  virtual Status set_position(std::string_view label, PhysicalPosition position) = 0;
  virtual Status set_always_on_top(std::string_view label, bool on_top) = 0;
  // Whether the window may take the keyboard focus (the no-activate style).
  virtual Status set_focusable(std::string_view label, bool focusable) = 0;
  virtual Status show(std::string_view label) = 0;
  virtual Status hide(std::string_view label) = 0;
  virtual Status unminimize(std::string_view label) = 0;
  virtual Status set_focus(std::string_view label) = 0;
  virtual Status set_title(std::string_view label, std::string_view title) = 0;
  // The address shown in a window, and navigation to another one. Main thread.
  virtual std::expected<std::string, std::string> current_url(std::string_view label) = 0;
  virtual Status navigate(std::string_view label, std::string_view url) = 0;

  // Builds a window; an error text when the shell cannot. Main thread.
  virtual Status create_window(const WindowSpec& spec) = 0;
  // Keeps the window off the taskbar and from being activated by a click.
  // Main thread.
  virtual Status add_tool_window_style(std::string_view label) = 0;

  // Creates the tray icon with the application's default window icon. A
  // system without a tray area still keeps the menu. Main thread.
  virtual Status create_tray(std::string_view tray_id, std::string_view tooltip,
                             const std::vector<TrayMenuEntry>& menu, TrayMenuHandler on_menu) = 0;
  // The tray icon by id: its menu is rebuilt and its tooltip replaced. Main
  // thread.
  virtual Status update_tray(std::string_view tray_id, const std::vector<TrayMenuEntry>& menu,
                             std::string_view tooltip) = 0;

  // Shows the dialog and returns at once; the event loop goes on and the
  // answer comes later. Main thread.
  virtual Status show_message_dialog(const MessageDialog& dialog, DialogAnswer on_answer) = 0;
};

}  // namespace orvane
