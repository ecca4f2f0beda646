#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/ai.h"
#include "agents/setup_login.h"

// How the agents are installed into the user's own folders, PATH refreshed
// and the login console started on Linux, as functions of their inputs.
namespace orvane::linux_setup {

// The npm registry package of each agent, by index; the Cursor agent is not
// on the registry and comes from its vendor's script.
inline constexpr std::array<std::string_view, 4> NPM_PACKAGES = {
    "@anthropic-ai/claude-code", "@openai/codex", "", "@github/copilot"};

// The Cursor agent's Linux install script.
inline constexpr std::string_view CURSOR_SCRIPT_ADDRESS = "https://cursor.com/install";

// The prefix npm installs the agents into: ~/.local, so that their programs
// land in ~/.local/bin, where no root is needed.
std::filesystem::path user_prefix(const std::filesystem::path& home);
// The folders that installs put programs in: ~/.local/bin.
std::vector<std::filesystem::path> user_program_folders(const std::filesystem::path& home);

// npm's arguments for a global install of the package under the prefix.
std::vector<std::string> npm_install_arguments(std::string_view package,
                                               const std::filesystem::path& prefix);

// The shell's arguments that fetch the Cursor agent's script over https only
// (redirects included, the certificate checked), whole into a file of its
// own, and run it only when the download succeeded.
std::vector<std::string> cursor_install_arguments();

// The runners' texts when the agent is not found, each naming the command
// the setup itself runs: npm into ~/.local (a global install needs root with
// the system's node), the Cursor script over https run only once it arrived
// whole.
std::string codex_missing_text();
std::string cursor_missing_text();
std::string copilot_missing_text();

// The text in the shell's single quotes; a quote inside becomes '\''.
std::string shell_quote(std::string_view text);

// PATH with each folder that is not yet one of its entries put in front, in
// the given order; nothing when all of them are there already.
std::optional<std::string> path_with_folders(const std::optional<std::string>& path,
                                             const std::vector<std::filesystem::path>& folders);

// The console's shell script: the title, the hint in cyan and an empty line,
// then the agent started with each word quoted, and the user's shell, so
// that the window stays open after the agent exits.
std::string login_script(Ai ai, const std::vector<std::string>& words);

// The terminal emulators tried in this order: the system's choice first.
inline constexpr std::array<std::string_view, 8> TERMINALS = {
    "x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal",
    "mate-terminal",       "alacritty",      "kitty",   "xterm"};

// The programs of the xterm family: x-terminal-emulator is often one of them.
inline constexpr std::array<std::string_view, 4> XTERMS = {"xterm", "uxterm", "lxterm",
                                                           "koi8rxterm"};

// The fonts an xterm draws the console in. Its own bitmap fonts have no
// Hangul, so the hint would show as empty boxes: a Latin monospace face sets
// the cell and a CJK face draws the double-width Hangul. Not fontconfig's
// "monospace": in a Korean locale that is the CJK face, whose widest glyph
// would make every cell double width. The Latin cell is 0.6 em and a Hangul
// glyph 1 em wide: widened by 1.2 it fills its two cells without a gap.
inline constexpr std::string_view XTERM_FACE = "DejaVu Sans Mono";
inline constexpr std::string_view XTERM_WIDE_FACE = "Noto Sans Mono CJK KR:matrix=1.2 0 0 1";
inline constexpr std::string_view XTERM_FACE_SIZE = "11";

// The name that picks the terminal's arguments: "xterm" for x-terminal-emulator
// when the program it resolves to (the system's alternative) is of the xterm
// family, which needs the fonts; otherwise the terminal's own name.
std::string_view terminal_kind(std::string_view terminal, const std::filesystem::path& resolved);

// An xterm's -geometry ("{columns}x{rows}+{x}+{y}") for a console of up to
// 80 by 24 cells beside the setup window, covering none of it: the side with
// room for the most cells (right, left, below, above on a tie), the columns
// or rows cut to fit. None when no side has room for 40 by 10.
std::optional<std::string> console_geometry(const ConsoleRoom& room);

// The terminal's arguments that open a window with the title running the
// script with /bin/sh; an xterm also gets the fonts and the geometry.
std::vector<std::string> terminal_arguments(
    std::string_view terminal, std::string_view title, std::string_view script,
    const std::optional<std::string>& geometry = std::nullopt);

}  // namespace orvane::linux_setup
