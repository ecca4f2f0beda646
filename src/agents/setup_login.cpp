/*
 * Prepares and starts an agent's login console. setup_console_room finds the display holding the
 * setup window's top-left corner, falling back to the primary display. setup_login locates the
 * agent's CLI, has the system's login_console build a console command placed in that room, and
 * hands it to the launcher, returning at the first failure with a message naming the step.
 */
#include "agents/setup_login.h"

#include "agents/setup_system.h"
#include "core/identity/identity.h"
#include "core/text/path_text.h"

namespace orvane {

// Indexes by the enum's value: LOGIN_HINTS follows Ai's order, and the value must be below 4.
std::string_view login_hint(Ai ai) { return LOGIN_HINTS[static_cast<std::size_t>(ai)]; }

std::string login_title(Ai ai) { return "Orvane - " + std::string(ai_label(ai)) + " 로그인"; }

std::vector<std::string> login_words(Ai ai, const LocatedCli& cli) {
  std::vector<std::string> words{path_to_utf8(cli.program)};
  words.insert(words.end(), cli.args.begin(), cli.args.end());
  if (ai == Ai::ChatGpt || ai == Ai::Cursor) words.emplace_back("login");
  return words;
}

std::optional<ConsoleRoom> setup_console_room(Shell& shell) {
  const auto window = shell.window_geometry(SETUP_LABEL);
  if (!window) return std::nullopt;
  const auto contains = [&window](const Display& d) {
    const std::int64_t x = window->position.x, y = window->position.y;
    return x >= d.x && y >= d.y && x < d.x + std::int64_t{d.width} &&
           y < d.y + std::int64_t{d.height};
  };
  if (const auto displays = shell.displays()) {
    for (const Display& display : *displays) {
      if (contains(display)) return ConsoleRoom{display, *window};
    }
  }
  if (const auto primary = shell.primary_display()) return ConsoleRoom{*primary, *window};
  return std::nullopt;
}

Status setup_login(Launcher& launcher, Ai ai, const std::optional<ConsoleRoom>& room) {
  const auto cli = locate_cli(ai);
  if (!cli) return fail(std::string(ai_label(ai)) + "이(가) 아직 설치되지 않았어요.");
  auto console = login_console(ai, *cli, room);
  if (!console) return fail("로그인 창을 열지 못했어요: " + console.error());
  if (auto started = launcher.open_console(*console); !started) {
    return fail("로그인 창을 열지 못했어요: " + started.error());
  }
  return ok();
}

}  // namespace orvane
