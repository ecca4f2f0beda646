#include "shell/desktop_shell.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <QApplication>

#include "core/desktop/fatal_text.h"
#include "core/identity/identity.h"
#include "core/system/log.h"
#include "core/system/trace.h"
#include "shell/asset_scheme.h"
#include "shell/chromium_environment.h"
#include "shell/opengl_probe.h"
#include "shell/qt_messages.h"
#include "shell/qt_shell.h"
#include "shell/qt_text.h"
#include "shell/single_instance.h"
#include "shell/test_control.h"
#include "shell/window_system.h"
#include "shell/x11_display.h"
#include "shell/xwayland.h"

namespace orvane {

std::expected<int, std::string> run_desktop_shell(ShellConfig config) {
  prefer_xwayland();
  auto window_system = check_window_system();
  if (!window_system) return std::unexpected(run_fatal_text(window_system.error()));
  const bool quiet = ORVANE_RELEASE_BUILD != 0 || test_quiet_terminal();
  prepare_webview_environment(config.context.island.browser_args, quiet);
  if (quiet) send_qt_messages_to_log();
  // The X server may tell already that OpenGL would be drawn by the CPU.
  const std::optional<DrawingChoice> known_path =
      *window_system ? choose_drawing_path_from_x_server(x_server_extensions(**window_system))
                     : std::nullopt;
  if (known_path) {
    leave_opengl_out();
    apply_drawing_choice(*known_path);
  } else {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  }
  register_app_scheme();
  // The program reads no command-line options, Qt's own included.
  int argc = 1;
  std::string program(EXECUTABLE_NAME);
  char* argv[] = {program.data(), nullptr};
  QApplication app(argc, argv);
  window_system->reset();
  QApplication::setApplicationName(qstring(PRODUCT_NAME));
  QApplication::setApplicationVersion(qstring(APP_VERSION));
  QApplication::setQuitOnLastWindowClosed(false);
  trace_point("application");
  SingleInstance instance{std::move(config.instance).value_or(InstanceClaim(""))};
  instance.listen();
  if (!known_path) apply_drawing_choice(probe_drawing_path());
  trace_point("drawing path");

  QtShell shell(config.context, &config.commands, &app);
  trace_point("shell");
  instance.on_second_start([&](const std::optional<std::string>& tray_item) {
    if (config.on_second_instance) config.on_second_instance(shell, tray_item);
  });
  shell.on_island_on_screen(std::move(config.island_on_screen));
  if (auto island = shell.create_configured_window(config.context.island); !island) {
    return std::unexpected(run_fatal_text("island window: " + island.error()));
  }
  trace_point("island window");
  if (config.setup) {
    if (auto setup = config.setup(shell); !setup) {
      return std::unexpected(setup_hook_fatal_text(setup.error()));
    }
  }
  trace_point("setup hook");
  start_test_control(shell);
  const int code = QApplication::exec();
  if (config.before_shut_down) config.before_shut_down();
  shell.shut_down();
  // The process ends here, with the shell and the application object still
  // in place: tasks on the async runtime (an agent run, a poll, the update
  // loop) hold the shell and are not waited for, so it must never be torn
  // down under them. Their posts to the main thread are dropped from now on.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace orvane

extern "C" __attribute__((visibility("default"))) int orvane_run_desktop_shell(
    orvane::ShellConfig* config, std::string* failure) {
  auto code = orvane::run_desktop_shell(std::move(*config));
  if (code) return *code;
  *failure = std::move(code.error());
  return -1;
}
