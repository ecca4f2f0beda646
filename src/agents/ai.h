#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// The four agents of the setup commands, in their index order.
enum class Ai { Claude = 0, ChatGpt = 1, Cursor = 2, Copilot = 3 };

inline constexpr std::array<Ai, 4> ALL_AIS = {Ai::Claude, Ai::ChatGpt, Ai::Cursor, Ai::Copilot};

// The agents' names in user texts, by index.
inline constexpr std::array<std::string_view, 4> AI_LABELS = {"Claude", "ChatGPT", "Cursor",
                                                              "Copilot"};

// The Cursor agent's install script, also named in its runner's not-found text.
inline constexpr std::string_view CURSOR_INSTALL_SCRIPT = "https://cursor.com/install?win32=true";

// The JSON value of an agent ("claude", "chatgpt", "cursor", "copilot").
std::string_view ai_id(Ai ai);
std::string_view ai_label(Ai ai);
// The exact JSON value back to the agent; any other text gives nothing.
std::optional<Ai> parse_ai(std::string_view id);

}  // namespace orvane
