#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "agents/ai.h"
#include "agents/locate.h"
#include "core/ports/launcher.h"
#include "core/ports/shell.h"
#include "core/result.h"

namespace orvane {

// The line shown in cyan at the top of each agent's login console, by index.
inline constexpr std::array<std::string_view, 4> LOGIN_HINTS = {
    "브라우저가 열리면 Claude 계정으로 로그인하세요. 'Login successful'이 나오면 이 창을 닫아도 "
    "됩니다.",
    "브라우저가 열리면 ChatGPT 계정으로 로그인하세요. 로그인이 끝나면 이 창을 닫아도 됩니다.",
    "브라우저가 열리면 Cursor 계정으로 로그인하세요. 로그인이 끝나면 이 창을 닫아도 됩니다.",
    "아래에 /login 을 입력하고 엔터를 누른 뒤, 안내대로 GitHub에 로그인하세요. 끝나면 이 창을 "
    "닫아도 됩니다.",
};

std::string_view login_hint(Ai ai);
// "Orvane - {name} 로그인", the login console's title.
std::string login_title(Ai ai);

// The words that start the agent's login: the located program, its leading
// arguments and, for Codex and the Cursor agent, "login". Claude Code and the
// Copilot CLI start plainly; the user asks them to log in.
std::vector<std::string> login_words(Ai ai, const LocatedCli& cli);

// Where the login console may go: on the display, clear of the setup window
// (physical pixels). Without a window manager nothing else places it.
struct ConsoleRoom {
  Display display;
  WindowGeometry keep_clear;
};

// The setup window's place and the display it is on; none when the shell
// cannot tell. Main thread.
std::optional<ConsoleRoom> setup_console_room(Shell& shell);

// Opens a console window in which the located agent runs its login; the
// program is not waited for. Fails with "{name}이(가) 아직 설치되지 않았어요."
// when the agent is not found (nothing is started) and with
// "로그인 창을 열지 못했어요: {err}" when the console cannot be started.
// Main thread; returns at once.
Status setup_login(Launcher& launcher, Ai ai,
                   const std::optional<ConsoleRoom>& room = std::nullopt);

}  // namespace orvane
