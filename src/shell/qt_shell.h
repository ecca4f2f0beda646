#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <QIcon>
#include <QObject>
#include <QThread>

#include "core/desktop/app_context.h"
#include "core/island/drop_target.h"
#include "core/ports/command_bridge.h"
#include "core/ports/shell.h"
#include "shell/displays.h"
#include "shell/main_poster.h"
#include "shell/pointer_reader.h"
#include "shell/tray.h"
#include "shell/web_window.h"
#include "shell/window_factory.h"
#include "shell/window_geometry.h"
#include "shell/window_shapes.h"

namespace orvane {

// The Shell port on Qt: windows by label, each with one webview; the
// application's own pages get the page bridge, outside pages a profile of
// their own and no bridge.
class QtShell final : public Shell {
 public:
  // Main thread, after the application object exists.
  QtShell(const AppContext& context, const CommandHandler* commands, QObject* main_object);
  ~QtShell() override;
  QtShell(const QtShell&) = delete;
  QtShell& operator=(const QtShell&) = delete;

  // Runs the callback once when the island is first on the screen: the
  // moment the deferred windows are built (below). Main thread, before the
  // island window is created.
  void on_island_on_screen(std::function<void()> callback);
  // The window the configuration describes. Main thread.
  Status create_configured_window(const WindowConfig& config);
  // Drops what is still queued for the main thread and closes the windows
  // before the application object goes. Main thread.
  void shut_down();

  Status emit(const EventTarget& target, std::string_view event, std::string payload_json) override;
  void post_to_main(std::function<void()> task) override;
  void request_exit(int code) override;
  std::expected<std::vector<Display>, std::string> displays() override;
  std::optional<Display> primary_display() override;
  std::optional<PointerState> pointer_state() override;
  bool has_window(std::string_view label) override;
  std::expected<WindowGeometry, std::string> window_geometry(std::string_view label) override;
  Status set_size(std::string_view label, PhysicalSize size) override;
  Status set_position(std::string_view label, PhysicalPosition position) override;
  Status set_always_on_top(std::string_view label, bool on_top) override;
  Status set_ignore_cursor_events(std::string_view label, bool ignore) override;
  bool has_window_shapes() override;
  Status set_window_shape(std::string_view label, const WindowShape& shape) override;
  Status set_focusable(std::string_view label, bool focusable) override;
  Status show(std::string_view label) override;
  Status hide(std::string_view label) override;
  Status unminimize(std::string_view label) override;
  Status set_focus(std::string_view label) override;
  Status set_title(std::string_view label, std::string_view title) override;
  std::expected<std::string, std::string> current_url(std::string_view label) override;
  Status navigate(std::string_view label, std::string_view url) override;
  Status create_window(const WindowSpec& spec) override;
  Status add_tool_window_style(std::string_view label) override;
  Status create_tray(std::string_view tray_id, std::string_view tooltip,
                     const std::vector<TrayMenuEntry>& menu, TrayMenuHandler on_menu) override;
  Status update_tray(std::string_view tray_id, const std::vector<TrayMenuEntry>& menu,
                     std::string_view tooltip) override;
  Status show_message_dialog(const MessageDialog& dialog, DialogAnswer on_answer) override;

  // The tray's menu model, for inspection. Main thread.
  const Tray* tray(std::string_view tray_id) const;

 private:
  WebWindow* find(std::string_view label) const;
  // Runs the operation on the window with the label; "window not found:
  // {label}" when there is none. Main thread.
  template <typename Operation>
  std::invoke_result_t<Operation&, WebWindow&> with_window(std::string_view label,
                                                           Operation operation) const;
  WebWindow* keep_window(std::unique_ptr<WebWindow> window);
  // Hidden windows asked for before the island is on the screen are built
  // once it is, or as soon as one of them is wanted: the island's first
  // showing waits for none of them. Main thread.
  void build_deferred_windows();
  bool on_main_thread() const;
  void remember_geometry(const WebWindow& window);

  MainPoster poster_;
  PointerReader pointer_;
  QIcon icon_;
  DropTarget drop_target_{*this};
  QThread* main_thread_ = QThread::currentThread();
  GeometryCopies geometry_;
  DisplayList displays_;
  WindowShapes shapes_;

  // Declared before the windows so that the pages go first.
  WindowFactory factory_;
  std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows_;
  std::vector<WindowSpec> deferred_;
  bool island_on_screen_ = false;
  std::function<void()> on_island_on_screen_;
  std::map<std::string, std::unique_ptr<Tray>, std::less<>> trays_;
};

}  // namespace orvane
