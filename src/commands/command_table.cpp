#include "commands/command_table.h"

#include <mutex>

#include "agents/chat/chat_send.h"
#include "agents/setup_commands.h"
#include "agents/setup_login.h"
#include "agents/web_chat.h"
#include "commands/chat_args.h"
#include "commands/file_intake.h"
#include "commands/secret_commands.h"
#include "commands/shell_commands.h"
#include "core/desktop/links.h"
#include "core/desktop/window_ops.h"
#include "core/identity/identity.h"
#include "integrations/poll_tasks.h"
#include "update/release_json.h"
#include "update/update_check.h"

namespace orvane {

bool CommandTable::add(CommandRow row) {
  auto name = row.name;
  return rows_.emplace(std::move(name), std::move(row)).second;
}

const CommandRow* CommandTable::find(std::string_view name) const {
  const auto found = rows_.find(name);
  return found == rows_.end() ? nullptr : &found->second;
}

namespace {

using Context = CommandContext;

// One row per command: name, where it runs, body, argument keys in the order
// the body takes them.
CommandTable make_builtin_table() {
  CommandTable table;
  const auto add = [&table](CommandRow row) { (void)table.add(std::move(row)); };

  // The island, the settings and the windows.
  add(command("boot", Run::Main, [](Context& c) { return boot(c); }));
  add(command("save_settings", Run::Main, save_settings, Arg<Settings>{"settings"}));
  add(command("finish_setup", Run::Main, finish_setup, Arg<TextMap>{"connections"}));
  add(command("set_collapsed", Run::Main, set_collapsed, Arg<bool>{"collapsed"}));
  add(command("set_island_rect", Run::Main, set_island_rect, Arg<double>{"x"}, Arg<double>{"y"},
              Arg<double>{"width"}, Arg<double>{"height"}));
  add(command("focus_window", Run::Main, focus_window, Arg<bool>{"focused"}));
  add(command("reposition", Run::Main, reposition));
  add(command("quit_app", Run::Main, quit_app));
  add(command(
      "log_line", Run::Main, [](Context&, const std::string& m) { log_line(m); },
      Arg<std::string>{"message"}));
  add(command("set_paused", Run::Main, set_paused, Arg<bool>{"paused"}));
  add(command(
      "open_url", Run::Main, [](Context& c, const std::string& url) { open_url(c.launcher, url); },
      Arg<std::string>{"url"}));
  add(command("open_settings_window", Run::Main,
              [](Context& c) { show_settings_window(c.shell); }));
  add(command("open_setup_window", Run::Main,
              [](Context& c) { show_window(c.shell, SETUP_LABEL); }));
  add(command("donate_url", Run::Main, [](Context&) { return donate_url(); }));
  add(command("open_donate_page", Run::Main, [](Context& c) { open_donate(c.launcher); }));
  // A big file takes seconds to copy: off the main thread, so that the island
  // keeps drawing and answering, and one copy after another, so that two
  // drops never race for the same free name in the inbox.
  add(command(
      "ingest_file", Run::Files,
      [](Context&, const std::string& path) { return ingest_file(path); },
      Arg<std::string>{"path"}));

  // New versions.
  add(command("update_info", Run::Main, [](Context& c) { return update_info(c.latest); }));
  add(command("open_update", Run::Main,
              [](Context& c) { open_download_page(c.latest, c.launcher); }));
  add(command("check_update", Run::Blocking, [](Context& c) -> CommandResult {
    auto found = check_for_update(c.update, false);
    if (!found) return std::unexpected(std::move(found.error()));
    return *found ? release_json(**found) : CommandJson(nullptr);
  }));

  // The chat with the agents: each question blocks its own thread while the
  // agent runs.
  add(command(
      "chat_send", Run::Blocking,
      [](Context& c, Provider provider, std::string query, std::optional<ChatContext> chat_context,
         std::vector<ChatFile> files, std::vector<ChatTurn> history) {
        const ChatQuestion question{provider, std::move(query), std::move(chat_context),
                                    std::move(files), std::move(history)};
        return chat_send(agent_programs(c.processes), c.shared, c.chat, question);
      },
      Arg<Provider>{"provider"}, Arg<std::string>{"query"},
      Arg<std::optional<ChatContext>>{"context"}, Arg<std::vector<ChatFile>>{"files"},
      Arg<std::vector<ChatTurn>>{"history"}));

  // The agents' sessions and the credential keys. Every provider's agent
  // starts a fresh conversation. The keyring is another process that may
  // answer late or never: the commands that call it keep off the main thread,
  // on one lane, so that they run in the order the pages sent them (a read
  // after a write sees it, the later of two writes stays).
  add(command("chat_reset", Run::Main, [](Context& c) { c.chat.forget_all(); }));
  add(command("secret_present", Run::Keys, secret_present, Arg<std::string>{"key"}));
  add(command("secret_set", Run::Keys, secret_set, Arg<std::string>{"key"},
              Arg<std::string>{"value"}));
  add(command("secret_clear", Run::Keys, secret_clear, Arg<std::string>{"key"}));
  add(command("open_n8n", Run::Keys, open_n8n));

  // The connected services: a check now, on a thread of its own.
  add(command(
      "refresh_integration", Run::Blocking,
      [](Context& c, const std::string& id) { refresh_integration(c.integrations, id); },
      Arg<std::string>{"id"}));

  // The agents' setup and their web chat.
  add(command(
      "setup_installed", Run::Main, [](Context&, Ai ai) { return cli_installed(ai); },
      Arg<Ai>{"ai"}));
  add(command(
      "setup_install", Run::Blocking,
      [](Context& c, Ai ai) { return setup_install(c.processes, ai); }, Arg<Ai>{"ai"}));
  add(command(
      "setup_login", Run::Main,
      [](Context& c, Ai ai) { return setup_login(c.launcher, ai, setup_console_room(c.shell)); },
      Arg<Ai>{"ai"}));
  add(command(
      "setup_test", Run::Blocking,
      [](Context& c, Ai ai) {
        // Only the model is copied under the lock; the run holds none.
        std::string model;
        {
          std::lock_guard guard(c.shared.settings_lock);
          model = c.shared.settings.model;
        }
        return setup_test(c.processes, ai, model);
      },
      Arg<Ai>{"ai"}));
  add(command(
      "open_web_chat", Run::Main,
      [](Context& c, const std::string& provider) { return open_web_chat(c.shell, provider); },
      Arg<std::string>{"provider"}));
  return table;
}

}  // namespace

const CommandTable& builtin_command_table() {
  static const CommandTable table = make_builtin_table();
  return table;
}

}  // namespace orvane
