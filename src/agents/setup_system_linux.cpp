// The Linux forms: installs into the user's own folders without root, PATH
// given those folders, the login in the system's terminal emulator.
#include "agents/setup_linux_rules.h"
#include "agents/setup_login.h"
#include "agents/setup_system.h"
#include "core/system/environment.h"
#include "core/system/folders.h"
#include "core/text/path_text.h"

namespace orvane {
namespace {

// An unset HOME and an empty HOME both give none.
std::optional<std::filesystem::path> home() {
  const auto value = env_var("HOME");
  if (!value || value->empty()) return std::nullopt;
  return path_from_utf8(*value);
}

}  // namespace

std::string codex_missing_text() { return linux_setup::codex_missing_text(); }
std::string cursor_missing_text() { return linux_setup::cursor_missing_text(); }
std::string copilot_missing_text() { return linux_setup::copilot_missing_text(); }

// The Cursor agent installs through /bin/sh and needs neither HOME nor npm; any other agent goes
// through npm into a prefix under HOME, so both are checked first.
std::expected<ChildCommand, std::string> install_command(Ai ai) {
  if (ai == Ai::Cursor)
    return ChildCommand{"/bin/sh", linux_setup::cursor_install_arguments(), {}, {}};
  const auto folder = home();
  if (!folder) return std::unexpected("HOME이 설정되지 않았어요.");
  const auto npm = find_on_path("npm");
  if (!npm) return std::unexpected("npm을 찾을 수 없어요. Node.js와 npm을 먼저 설치해 주세요.");
  // NPM_PACKAGES follows Ai's order.
  const std::string_view package = linux_setup::NPM_PACKAGES[static_cast<std::size_t>(ai)];
  return ChildCommand{
      *npm, linux_setup::npm_install_arguments(package, linux_setup::user_prefix(*folder)), {}, {}};
}

// The runner goes unused because the folders follow from HOME alone. Without HOME, or when
// path_with_folders gives none, PATH stays as it was.
void refresh_path_after_install(ProcessRunner&) {
  const auto folder = home();
  if (!folder) return;
  const auto path =
      linux_setup::path_with_folders(env_var("PATH"), linux_setup::user_program_folders(*folder));
  if (path) set_env_var("PATH", *path);
}

std::expected<ConsoleCommand, std::string> login_console(Ai ai, const LocatedCli& cli,
                                                         const std::optional<ConsoleRoom>& room) {
  // The first entry of TERMINALS found on PATH wins, so the list's order is the preference; the
  // call fails only when none is found.
  for (const std::string_view terminal : linux_setup::TERMINALS) {
    const auto program = find_on_path(terminal);
    if (!program) continue;
    // x-terminal-emulator is a link through the system's alternatives.
    std::error_code error;
    const auto resolved = std::filesystem::canonical(*program, error);
    // When canonical fails, the found path itself decides the kind instead of the link's target.
    const std::string_view kind = linux_setup::terminal_kind(terminal, error ? *program : resolved);
    const std::string script = linux_setup::login_script(ai, login_words(ai, cli));
    // Without a room, or when console_geometry gives none, the terminal places itself.
    const auto geometry = room ? linux_setup::console_geometry(*room) : std::nullopt;
    // The console starts in HOME, or in home_dir() when HOME is unset or empty.
    return ConsoleCommand{*program,
                          linux_setup::terminal_arguments(kind, login_title(ai), script, geometry),
                          home().value_or(home_dir())};
  }
  return std::unexpected("터미널 프로그램(x-terminal-emulator, xterm 등)을 찾을 수 없어요.");
}

}  // namespace orvane
