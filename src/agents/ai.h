#pragma once

#include <array>
#include <string_view>

namespace orvane {

// The four agents of the setup commands, in their index order.
enum class Ai { Claude = 0, ChatGpt = 1, Cursor = 2, Copilot = 3 };

// The agents' names in user texts, by index.
inline constexpr std::array<std::string_view, 4> AI_LABELS = {"Claude", "ChatGPT", "Cursor",
                                                              "Copilot"};

// The Cursor agent's install script, also named in its runner's not-found text.
inline constexpr std::string_view CURSOR_INSTALL_SCRIPT = "https://cursor.com/install?win32=true";

}  // namespace orvane
