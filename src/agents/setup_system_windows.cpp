// The Windows forms: PowerShell runs the vendors' installers, the system's
// machine and user PATH go in front of the process's, and the login runs in
// a PowerShell console of its own.
#include "agents/cli_runner.h"
#include "agents/setup_login.h"
#include "agents/setup_system.h"
#include "agents/setup_windows_rules.h"
#include "core/system/environment.h"
#include "core/system/folders.h"

namespace orvane {

std::string codex_missing_text() { return windows_setup::codex_missing_text(); }
std::string cursor_missing_text() { return windows_setup::cursor_missing_text(); }
std::string copilot_missing_text() { return windows_setup::copilot_missing_text(); }

std::expected<ChildCommand, std::string> install_command(Ai ai) {
  return ChildCommand{windows_setup::powershell_program(process_environment()),
                      windows_setup::install_arguments(ai),
                      {},
                      {}};
}

void refresh_path_after_install(ProcessRunner& runner) {
  const ChildCommand query{windows_setup::powershell_program(process_environment()),
                           windows_setup::path_query_arguments(),
                           {},
                           {}};
  const auto output = run_cli(runner, query, std::chrono::seconds(20), "PowerShell", std::nullopt);
  // A query that fails or prints nothing leaves PATH alone; its exit code is
  // not consulted.
  if (!output) return;
  if (auto path = windows_setup::refreshed_path(output->stdout_text, env_var("PATH"))) {
    set_env_var("PATH", *path);
  }
}

// PowerShell's console is placed by the system.
std::expected<ConsoleCommand, std::string> login_console(Ai ai, const LocatedCli& cli,
                                                         const std::optional<ConsoleRoom>&) {
  const std::string script = windows_setup::login_script(ai, login_words(ai, cli));
  return ConsoleCommand{windows_setup::powershell_program(process_environment()),
                        windows_setup::login_arguments(script), home_dir()};
}

}  // namespace orvane
