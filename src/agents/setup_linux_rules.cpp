#include "agents/setup_linux_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "agents/locate.h"
#include "agents/setup_login.h"
#include "core/text/path_text.h"

namespace orvane::linux_setup {

std::filesystem::path user_prefix(const std::filesystem::path& home) { return home / ".local"; }

std::vector<std::filesystem::path> user_program_folders(const std::filesystem::path& home) {
  return {user_prefix(home) / "bin"};
}

std::vector<std::string> npm_install_arguments(std::string_view package,
                                               const std::filesystem::path& prefix) {
  return {"install",
          "--global",
          "--prefix",
          path_to_utf8(prefix),
          "--no-audit",
          "--no-fund",
          "--no-update-notifier",
          std::string(package)};
}

namespace {

// curl's options for the Cursor agent's script: https only, redirects
// included, the certificate checked, nothing printed on a failure.
constexpr std::string_view CURSOR_FETCH =
    "curl --proto '=https' --proto-redir '=https' --tlsv1.2 -fsSL";

// The command that downloads the script whole into the file named by the
// shell variable. Piping the download into bash, or bash -c "$(curl ...)",
// would run whatever part arrived before a dropped connection.
std::string cursor_fetch_into(std::string_view variable) {
  return std::string(CURSOR_FETCH) + " -o \"$" + std::string(variable) + "\" " +
         shell_quote(CURSOR_SCRIPT_ADDRESS);
}

// The npm command a user types for the setup's install of the package.
std::string npm_install_hint(Ai ai) {
  return "npm install --global --prefix ~/.local " +
         std::string(NPM_PACKAGES[static_cast<std::size_t>(ai)]);
}

}  // namespace

std::vector<std::string> cursor_install_arguments() {
  const std::string script =
      "set -eu\n"
      "script=$(mktemp)\n"
      "trap 'rm -f \"$script\"' EXIT\n" +
      cursor_fetch_into("script") +
      "\n"
      "bash \"$script\"\n";
  return {"-c", script};
}

std::string codex_missing_text() {
  return "ChatGPT(Codex CLI)를 찾을 수 없어요. " + npm_install_hint(Ai::ChatGpt) +
         " 로 설치한 뒤 터미널에서 codex 를 한 번 실행해 로그인해 주세요.";
}

std::string cursor_missing_text() {
  // The same steps as the setup's install: bash starts only after curl
  // succeeded, and the file goes either way.
  return "Cursor CLI(cursor-agent)를 찾을 수 없어요. 터미널에서 script=$(mktemp) && " +
         cursor_fetch_into("script") +
         " && bash \"$script\"; rm -f \"$script\" 로 설치한 뒤 cursor-agent login 으로 로그인해 "
         "주세요.";
}

std::string copilot_missing_text() {
  return "GitHub Copilot CLI(copilot)를 찾을 수 없어요. " + npm_install_hint(Ai::Copilot) +
         " 로 설치한 뒤 터미널에서 copilot login 으로 로그인해 주세요.";
}

std::string shell_quote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::optional<std::string> path_with_folders(const std::optional<std::string>& path,
                                             const std::vector<std::filesystem::path>& folders) {
  const std::string old = path.value_or("");
  const auto listed = [&old](std::string_view folder) {
    for (std::size_t start = 0;;) {
      const std::size_t colon = old.find(':', start);
      std::string_view entry = std::string_view(old).substr(start, colon - start);
      while (entry.size() > 1 && entry.ends_with('/')) entry.remove_suffix(1);
      if (entry == folder) return true;
      if (colon == std::string::npos) return false;
      start = colon + 1;
    }
  };
  std::string front;
  for (const auto& folder : folders) {
    const std::string text = path_to_utf8(folder);
    if (text.empty() || listed(text)) continue;
    front += (front.empty() ? "" : ":") + text;
  }
  if (front.empty()) return std::nullopt;
  return old.empty() ? front : front + ":" + old;
}

std::string login_script(Ai ai, const std::vector<std::string>& words) {
  std::string command;
  for (const std::string& word : words) command += (command.empty() ? "" : " ") + shell_quote(word);
  return "printf '\\033]0;%s\\007' " + shell_quote(login_title(ai)) +
         "\nprintf '\\033[36m%s\\033[0m\\n\\n' " + shell_quote(login_hint(ai)) + "\n" + command +
         "\nexec \"${SHELL:-/bin/sh}\"\n";
}

namespace {

// An xterm cell of the console's fonts at scale 1 (11 points at 96 dots per
// inch), the window's own border, and the gap kept to the setup window, which
// also leaves room for a window manager's frame.
constexpr double CELL_WIDTH = 9;
constexpr double CELL_HEIGHT = 19;
constexpr double BORDER = 4;
constexpr double GAP = 24;
constexpr std::int64_t MAX_COLUMNS = 80, MAX_ROWS = 24, MIN_COLUMNS = 40, MIN_ROWS = 10;

struct Placement {
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  std::int64_t x = 0;
  std::int64_t y = 0;
};

}  // namespace

std::optional<std::string> console_geometry(const ConsoleRoom& room) {
  const double scale = room.keep_clear.scale > 0 ? room.keep_clear.scale : 1.0;
  const auto pixels = [scale](double size) {
    return static_cast<std::int64_t>(std::ceil(size * scale));
  };
  const std::int64_t cell_width = pixels(CELL_WIDTH), cell_height = pixels(CELL_HEIGHT);
  const std::int64_t border = pixels(BORDER), gap = pixels(GAP);
  const Display& d = room.display;
  const std::int64_t left = d.x, top = d.y, right = left + d.width, bottom = top + d.height;
  const WindowGeometry& w = room.keep_clear;
  const std::int64_t keep_left = w.position.x, keep_top = w.position.y;
  const std::int64_t keep_right = keep_left + w.size.width;
  const std::int64_t keep_bottom = keep_top + w.size.height;

  // The console's size in a free strip of the given size, and its pixels.
  const auto fit = [&](std::int64_t width, std::int64_t height) {
    Placement p;
    p.columns = std::clamp((width - border) / cell_width, std::int64_t{0}, MAX_COLUMNS);
    p.rows = std::clamp((height - border) / cell_height, std::int64_t{0}, MAX_ROWS);
    return p;
  };
  const auto width_of = [&](const Placement& p) { return p.columns * cell_width + border; };
  const auto height_of = [&](const Placement& p) { return p.rows * cell_height + border; };
  // Along the setup window's edge, kept on the display.
  const auto beside = [&](std::int64_t start, std::int64_t size, std::int64_t low,
                          std::int64_t high) {
    return std::max(low, std::min(start, high - size));
  };

  Placement sides[4];
  sides[0] = fit(right - keep_right - gap, bottom - top);
  sides[0].x = keep_right + gap;
  sides[0].y = beside(keep_top, height_of(sides[0]), top, bottom);
  sides[1] = fit(keep_left - gap - left, bottom - top);
  sides[1].x = keep_left - gap - width_of(sides[1]);
  sides[1].y = beside(keep_top, height_of(sides[1]), top, bottom);
  sides[2] = fit(right - left, bottom - keep_bottom - gap);
  sides[2].x = beside(keep_left, width_of(sides[2]), left, right);
  sides[2].y = keep_bottom + gap;
  sides[3] = fit(right - left, keep_top - gap - top);
  sides[3].x = beside(keep_left, width_of(sides[3]), left, right);
  sides[3].y = keep_top - gap - height_of(sides[3]);

  const Placement* best = nullptr;
  for (const Placement& side : sides) {
    if (side.columns < MIN_COLUMNS || side.rows < MIN_ROWS) continue;
    if (!best || side.columns * side.rows > best->columns * best->rows) best = &side;
  }
  if (!best) return std::nullopt;
  // "+" then the number: a leading "-" would count from the screen's far edge.
  return std::to_string(best->columns) + "x" + std::to_string(best->rows) + "+" +
         std::to_string(best->x) + "+" + std::to_string(best->y);
}

std::string_view terminal_kind(std::string_view terminal, const std::filesystem::path& resolved) {
  if (terminal != "x-terminal-emulator") return terminal;
  const std::string name = path_to_utf8(resolved.filename());
  for (const std::string_view xterm : XTERMS) {
    if (name == xterm) return "xterm";
  }
  return terminal;
}

std::vector<std::string> terminal_arguments(std::string_view terminal, std::string_view title,
                                            std::string_view script,
                                            const std::optional<std::string>& geometry) {
  const std::vector<std::string> run = {"/bin/sh", "-c", std::string(script)};
  std::vector<std::string> args;
  if (terminal == "gnome-terminal") {
    args = {"--title", std::string(title), "--"};
  } else if (terminal == "konsole") {
    // Konsole takes its title from the script's own title sequence.
    args = {"-e"};
  } else if (terminal == "xfce4-terminal" || terminal == "mate-terminal") {
    args = {"--title", std::string(title), "-x"};
  } else if (terminal == "alacritty") {
    args = {"--title", std::string(title), "-e"};
  } else if (terminal == "kitty") {
    args = {"--title", std::string(title)};
  } else if (std::ranges::find(XTERMS, terminal) != XTERMS.end()) {
    args = {"-T",  std::string(title),           "-fa", std::string(XTERM_FACE),
            "-fd", std::string(XTERM_WIDE_FACE), "-fs", std::string(XTERM_FACE_SIZE)};
    if (geometry) args.insert(args.end(), {"-geometry", *geometry});
    args.emplace_back("-e");
  } else {
    // x-terminal-emulator: the options every Debian terminal takes.
    args = {"-T", std::string(title), "-e"};
  }
  args.insert(args.end(), run.begin(), run.end());
  return args;
}

}  // namespace orvane::linux_setup
