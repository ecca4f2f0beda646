#include "app/run.h"

#include <cstdio>
#include <optional>

#include "agents/chat_state.h"
#include "agents/locate.h"
#include "app/shell_module.h"
#include "app/startup.h"
#include "app/test_addresses.h"
#include "commands/command_context.h"
#include "commands/dispatch.h"
#include "core/desktop/app_context.h"
#include "core/desktop/launch_args.h"
#include "core/desktop/second_instance.h"
#include "core/desktop/setup_hook.h"
#include "core/desktop/tray_menu.h"
#include "core/identity/identity.h"
#include "core/island/watcher.h"
#include "core/system/async_runtime.h"
#include "core/system/log.h"
#include "core/system/trace.h"
#include "integrations/last_seen.h"
#include "integrations/poll_tasks.h"
#include "platform/linux/module_identity.h"
#include "platform/platform.h"
#include "shell/desktop_shell.h"
#include "update/latest_release.h"
#include "update/update_check.h"
#include "update/update_loop.h"

namespace orvane {
namespace {

constexpr int FATAL_EXIT = 101;
constexpr int USAGE_EXIT = 2;

// The message goes to the log too: a start from the menu or at log-on has no
// terminal.
[[noreturn]] void fatal(const std::string& message) {
  write_log_str(message);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(FATAL_EXIT);
}

}  // namespace

int run(const std::vector<std::string>& args) {
  trace_point("main");
  // A bad command line is one line on standard error and nothing else.
  const auto request = parse_launch_args(args);
  if (!request) {
    std::fprintf(stderr, "orvane: %s\n", request.error().c_str());
    return USAGE_EXIT;
  }
  // The system's adapters, kept until the process ends.
  const TestAddresses addresses = test_addresses();
  const Platform platform = make_platform([](std::string_view name) { return find_on_path(name); },
                                          build_identity(), addresses.trusted_roots);
  CredentialStore& credentials = *platform.credentials;
  Autostart& autostart = *platform.autostart;
  Launcher& launcher = *platform.launcher;
  HttpClientFactory& http = *platform.http;
  ProcessRunner& processes = *platform.processes;
  // The former name's settings and keys, the settings, the island control.
  const StartState state = prepare_start(credentials);
  trace_point("settings");

  // The managed state, the command handler and the setup hook.
  Shared shared(state.settings, state.island);
  Chat chat;
  Latest latest;
  LastSeen last_seen;
  // These live until the process ends: after the event loop the program
  // leaves with _Exit, so nothing here is torn down under running work.
  AsyncRuntime runtime;
  std::jthread watcher;
  const SetupStart start{state.settings.screen, state.island, state.settings.autostart,
                         state.settings.setupDone};
  const TrayActions tray_actions{[&latest, &launcher] { open_download_page(latest, launcher); }};

  ShellConfig config;
  // The commands reach the shell, which exists once the setup hook runs; the
  // pages load only after that.
  std::optional<UpdateApp> updates;
  std::optional<IntegrationContext> integrations;
  std::optional<CommandContext> command_context;
  CommandHandler dispatch;
  TrayMenuHandler click_tray;
  StartTrayClick start_click(request->tray_item);
  config.commands = [&dispatch, &click_tray, &start_click, &command_context](CommandCall call,
                                                                             ReplyFn reply) {
    if (!dispatch) {
      reply(std::unexpected<std::string>("Orvane is still starting"));
      return;
    }
    const auto item = start_click.take_after(call);
    dispatch(std::move(call), std::move(reply));
    // Posted after the reply, so that the page listens when it arrives.
    if (item && click_tray) {
      command_context->shell.post_to_main([&click_tray, id = *item] { click_tray(id); });
    }
  };
  config.on_second_instance = [&click_tray](Shell& shell,
                                            const std::optional<std::string>& tray_item) {
    on_second_instance(shell, tray_item, click_tray);
  };
  config.setup = [&](Shell& shell) {
    updates.emplace(UpdateApp{shell, launcher, http, latest,
                              addresses.update_feed.value_or(update_feed_url())});
    integrations.emplace(IntegrationContext{
        shell, credentials, http,
        addresses.service_base ? ServiceHosts::all_at(*addresses.service_base) : ServiceHosts{},
        last_seen, &shared});
    command_context.emplace(CommandContext{shell, shared, chat, latest, credentials, autostart,
                                           launcher, http, *integrations, runtime, processes,
                                           *updates});
    dispatch = make_command_handler(*command_context, builtin_command_table());
    SetupHooks hooks;
    click_tray = [&shell, &launcher, &tray_actions](const std::string& id) {
      on_tray_menu(shell, launcher, tray_actions, id);
    };
    hooks.on_tray_menu = click_tray;
    // On Linux the island's drop target gets its drags from the window's
    // DragReporter, which stays in place: nothing to register again at each
    // press, so the watcher gets no registration.
    hooks.start_island_watcher = [&shell, &shared,
                                  &watcher](std::shared_ptr<IslandControl> island) {
      const auto screen_setting = [&shared] {
        std::lock_guard guard(shared.settings_lock);
        return shared.settings.screen;
      };
      watcher = start_island_watcher(shell, std::move(island), screen_setting, {});
    };
    hooks.start_integration_pollers = [&integrations, &runtime] {
      start_poll_tasks(*integrations, runtime, steady_periodic_clock());
    };
    hooks.start_update_loop = [&runtime, &updates, &shared] {
      start_update_loop(runtime, *updates, shared);
    };
    return setup_app(shell, autostart, start, hooks);
  };

  // The HTTP client's module is loaded soon after the start, so that an
  // upgrade of the files later never reaches the running program; off the
  // main thread, once the island's first showing waits for nothing.
  config.island_on_screen = [&platform] {
    if (platform.start_loading_http) platform.start_loading_http();
  };
  config.before_shut_down = [&watcher] { watcher = std::jthread(); };

  // The application context, built on a thread of its own with an 8 MiB stack
  // so that building it does not depend on the main thread's stack (1 MiB on
  // Windows).
  auto context = build_context_on_thread(run_on_thread_with_stack, build_app_context);
  if (!context) fatal(context.error());
  config.context = std::move(*context);
  trace_point("context");

  // Single instance next: a later start hands over before the shell, and
  // with it the window system, is loaded, so it never touches the display.
  InstanceClaim instance{std::string(APP_IDENTIFIER)};
  const InstanceClaim::Role role = instance.start(request->tray_item, args);
  trace_point("instance");
  if (role == InstanceClaim::Role::HandedOver) {
    if (const auto notice = hand_over_notice(*request)) std::printf("%s\n", notice->c_str());
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (ends_when_alone(*request)) {
    std::fflush(nullptr);
    std::_Exit(exit_code_when_alone(*request));
  }
  config.instance = std::move(instance);

  // The event loop, until the program exits: the process ends inside it.
  const auto code = run_shell_module(platform.module_folders, std::move(config));
  if (!code) fatal(code.error());
  std::fflush(nullptr);
  std::_Exit(*code);
}

}  // namespace orvane
