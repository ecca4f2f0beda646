#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/ports/shell.h"
#include "fakes/contract_fault.h"

namespace orvane::testing {

// A desktop shell in memory: displays and a pointer the test sets, windows that
// remember what was done to them, and a log of every call, event and post.
// The thread that builds it is its main thread: a main-thread-only method
// called from any other fails the test, as the real shell refuses it.
class FakeShell : public Shell {
 public:
  struct Event {
    EventTarget target;
    std::string name;
    std::string payload;
  };
  struct FakeWindow {
    PhysicalPosition position;
    PhysicalSize size{720, 320};
    double scale = 1.0;
    bool visible = false;
    bool minimized = false;
    bool focused = false;
    bool focusable = true;
    bool on_top = false;
    bool ignore_cursor = false;
    // The last shape set, none before the first.
    std::optional<WindowShape> shape;
    std::string title;
    std::string url;
    std::optional<WindowSpec> spec;
    bool tool_style = false;
  };

  // Test-side state; lock() guards it when a test reads it while another
  // thread (the watcher) runs.
  std::mutex& lock() { return lock_; }
  std::vector<Display> display_list;
  std::optional<Display> primary;
  bool displays_fail = false;
  std::optional<PointerPosition> pointer;
  bool button_down = false;
  // Whether pointer_state counts the presses, as the X shell does.
  bool counts_presses = true;
  // A window system that routes the pointer by window shapes (X11).
  bool window_shapes = false;
  // Reads of the pointer and the button.
  int pointer_queries = 0;
  std::map<std::string, FakeWindow, std::less<>> windows;
  // Window queries that fail although the window exists: "window_geometry",
  // "current_url".
  std::set<std::string, std::less<>> failing_queries;
  std::vector<Event> events;
  std::vector<std::string> calls;
  std::deque<std::function<void()>> posted;
  std::map<std::string, std::vector<TrayMenuEntry>> tray_menus;
  std::map<std::string, std::string> tray_tooltips;
  std::map<std::string, TrayMenuHandler> tray_handlers;
  // Labels whose create_window fails, and a failing tray.
  std::map<std::string, std::string> window_failures;
  std::optional<std::string> tray_failure;
  std::optional<int> exit_code;
  // The dialogs shown, each with its answer callback, and a failing dialog.
  std::vector<std::pair<MessageDialog, DialogAnswer>> dialogs;
  std::optional<std::string> dialog_failure;

  std::vector<Event> events_named(const std::string& name) {
    std::lock_guard guard(lock_);
    std::vector<Event> found;
    for (const auto& e : events) {
      if (e.name == name) found.push_back(e);
    }
    return found;
  }
  // Runs what was posted to the main thread, in order.
  void run_posted() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard guard(lock_);
        if (posted.empty()) return;
        task = std::move(posted.front());
        posted.pop_front();
      }
      task();
    }
  }

  Status emit(const EventTarget& target, std::string_view event, std::string payload) override {
    std::lock_guard guard(lock_);
    events.push_back({target, std::string(event), std::move(payload)});
    return ok();
  }
  void post_to_main(std::function<void()> task) override {
    std::lock_guard guard(lock_);
    posted.push_back(std::move(task));
  }
  void request_exit(int code) override {
    expect_main_thread("request_exit");
    std::lock_guard guard(lock_);
    exit_code = code;
  }
  std::expected<std::vector<Display>, std::string> displays() override {
    std::lock_guard guard(lock_);
    if (displays_fail) return std::unexpected<std::string>("no displays");
    return display_list;
  }
  std::optional<Display> primary_display() override {
    std::lock_guard guard(lock_);
    return primary;
  }
  std::optional<PointerState> pointer_state() override {
    std::lock_guard guard(lock_);
    ++pointer_queries;
    if (!pointer) return std::nullopt;
    // A button found newly down is a press the count already holds.
    if (button_down && !reported_down_ && presses_ == reported_presses_) ++presses_;
    reported_down_ = button_down;
    reported_presses_ = presses_;
    PointerState state{*pointer, button_down};
    if (counts_presses) state.left_presses = presses_;
    return state;
  }
  // A press and its release between two reads: the count grows, the button
  // is up again.
  void click() {
    std::lock_guard guard(lock_);
    ++presses_;
    button_down = false;
  }
  bool has_window(std::string_view label) override {
    std::lock_guard guard(lock_);
    return windows.find(label) != windows.end();
  }
  std::expected<WindowGeometry, std::string> window_geometry(std::string_view label) override {
    return with_window(label, "window_geometry", [](FakeWindow& w) {
      return WindowGeometry{w.position, w.size, w.scale};
    });
  }
  Status set_size(std::string_view label, PhysicalSize size) override {
    return change(label,
                  "set_size " + std::to_string(size.width) + "x" + std::to_string(size.height),
                  [&](FakeWindow& w) { w.size = size; });
  }
  Status set_position(std::string_view label, PhysicalPosition p) override {
    return change(label, "set_position " + std::to_string(p.x) + "," + std::to_string(p.y),
                  [&](FakeWindow& w) { w.position = p; });
  }
  Status set_always_on_top(std::string_view label, bool on) override {
    return change(label, std::string("set_always_on_top ") + (on ? "true" : "false"),
                  [&](FakeWindow& w) { w.on_top = on; });
  }
  bool has_window_shapes() override {
    std::lock_guard guard(lock_);
    return window_shapes;
  }
  Status set_window_shape(std::string_view label, const WindowShape& shape) override {
    {
      std::lock_guard guard(lock_);
      if (!window_shapes) return fail("this window system has no window shapes");
    }
    return change(label, "set_window_shape", [&](FakeWindow& w) { w.shape = shape; });
  }
  Status set_ignore_cursor_events(std::string_view label, bool ignore) override {
    return change(
        label, std::string("set_ignore_cursor_events ") + (ignore ? "true" : "false"),
        [&](FakeWindow& w) { w.ignore_cursor = ignore; }, true);
  }
  Status set_focusable(std::string_view label, bool focusable) override {
    return change(label, std::string("set_focusable ") + (focusable ? "true" : "false"),
                  [&](FakeWindow& w) { w.focusable = focusable; });
  }
  Status show(std::string_view label) override {
    return change(label, "show", [](FakeWindow& w) { w.visible = true; });
  }
  Status hide(std::string_view label) override {
    return change(label, "hide", [](FakeWindow& w) { w.visible = false; });
  }
  Status unminimize(std::string_view label) override {
    return change(label, "unminimize", [](FakeWindow& w) { w.minimized = false; });
  }
  Status set_focus(std::string_view label) override {
    return change(label, "set_focus", [](FakeWindow& w) { w.focused = true; });
  }
  Status set_title(std::string_view label, std::string_view title) override {
    return change(label, "set_title " + std::string(title),
                  [&](FakeWindow& w) { w.title = title; });
  }
  std::expected<std::string, std::string> current_url(std::string_view label) override {
    expect_main_thread("current_url");
    return with_window(label, "current_url", [](FakeWindow& w) { return w.url; });
  }
  Status navigate(std::string_view label, std::string_view url) override {
    return change(label, "navigate " + std::string(url), [&](FakeWindow& w) { w.url = url; });
  }
  Status create_window(const WindowSpec& spec) override {
    expect_main_thread("create_window");
    std::lock_guard guard(lock_);
    calls.push_back("create_window " + spec.label);
    if (auto failure = window_failures.find(spec.label); failure != window_failures.end()) {
      return fail(failure->second);
    }
    FakeWindow window;
    window.title = spec.title;
    window.url = spec.page;
    window.visible = spec.visible;
    window.size = {static_cast<std::uint32_t>(spec.width), static_cast<std::uint32_t>(spec.height)};
    window.spec = spec;
    windows[spec.label] = window;
    return ok();
  }
  Status add_tool_window_style(std::string_view label) override {
    return change(label, "add_tool_window_style", [](FakeWindow& w) { w.tool_style = true; });
  }
  Status create_tray(std::string_view id, std::string_view tooltip,
                     const std::vector<TrayMenuEntry>& menu, TrayMenuHandler on_menu) override {
    expect_main_thread("create_tray");
    std::lock_guard guard(lock_);
    calls.push_back("create_tray " + std::string(id));
    if (tray_failure) return fail(*tray_failure);
    tray_menus[std::string(id)] = menu;
    tray_tooltips[std::string(id)] = std::string(tooltip);
    tray_handlers[std::string(id)] = std::move(on_menu);
    return ok();
  }
  // Only a tray that was created changes.
  Status update_tray(std::string_view id, const std::vector<TrayMenuEntry>& menu,
                     std::string_view tooltip) override {
    expect_main_thread("update_tray");
    std::lock_guard guard(lock_);
    if (!tray_handlers.contains(std::string(id))) return fail("no tray " + std::string(id));
    tray_menus[std::string(id)] = menu;
    tray_tooltips[std::string(id)] = std::string(tooltip);
    return ok();
  }
  Status show_message_dialog(const MessageDialog& dialog, DialogAnswer on_answer) override {
    expect_main_thread("show_message_dialog");
    std::lock_guard guard(lock_);
    calls.push_back("show_message_dialog " + dialog.title);
    if (dialog_failure) return fail(*dialog_failure);
    dialogs.emplace_back(dialog, std::move(on_answer));
    return ok();
  }

 private:
  template <typename Read>
  auto with_window(std::string_view label, const char* what, Read read)
      -> std::expected<decltype(read(std::declval<FakeWindow&>())), std::string> {
    std::lock_guard guard(lock_);
    calls.push_back(std::string(label) + " " + what);
    auto found = windows.find(label);
    if (found == windows.end())
      return std::unexpected<std::string>("no window " + std::string(label));
    if (failing_queries.contains(std::string_view(what))) {
      return std::unexpected<std::string>(std::string(what) + " failed");
    }
    return read(found->second);
  }
  // A window operation: main thread, except where the port allows any.
  template <typename Apply>
  Status change(std::string_view label, std::string call, Apply apply, bool any_thread = false) {
    if (!any_thread) expect_main_thread(call.substr(0, call.find(' ')));
    std::lock_guard guard(lock_);
    calls.push_back(std::string(label) + " " + call);
    auto found = windows.find(label);
    if (found == windows.end()) return fail("no window " + std::string(label));
    apply(found->second);
    return ok();
  }

  void expect_main_thread(const std::string& method) const {
    if (std::this_thread::get_id() != main_thread_) {
      contract_fault("Shell::" + method + " called off the main thread");
    }
  }

  std::mutex lock_;
  // The presses so far, and the button and count at the last read.
  std::uint64_t presses_ = 0;
  bool reported_down_ = false;
  std::uint64_t reported_presses_ = 0;
  const std::thread::id main_thread_ = std::this_thread::get_id();
};

}  // namespace orvane::testing
