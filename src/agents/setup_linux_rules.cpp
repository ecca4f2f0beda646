#include "agents/setup_linux_rules.h"

#include <algorithm>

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

}  // namespace

std::vector<std::string> cursor_install_arguments() {
  // Piping the download into bash could run half a script when the
  // connection drops; the file runs only once curl has it whole.
  const std::string script =
      "set -eu\n"
      "script=$(mktemp)\n"
      "trap 'rm -f \"$script\"' EXIT\n" +
      std::string(CURSOR_FETCH) + " -o \"$script\" " + shell_quote(CURSOR_SCRIPT_ADDRESS) +
      "\n"
      "bash \"$script\"\n";
  return {"-c", script};
}

std::string cursor_missing_text() {
  // The command substitution ends before bash starts: no half script runs.
  return "Cursor CLI(cursor-agent)를 찾을 수 없어요. 터미널에서 bash -c \"$(" +
         std::string(CURSOR_FETCH) + " " + shell_quote(CURSOR_SCRIPT_ADDRESS) +
         ")\" 로 설치한 뒤 cursor-agent login 으로 로그인해 주세요.";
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

std::string_view terminal_kind(std::string_view terminal, const std::filesystem::path& resolved) {
  if (terminal != "x-terminal-emulator") return terminal;
  const std::string name = path_to_utf8(resolved.filename());
  for (const std::string_view xterm : XTERMS) {
    if (name == xterm) return "xterm";
  }
  return terminal;
}

std::vector<std::string> terminal_arguments(std::string_view terminal, std::string_view title,
                                            std::string_view script) {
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
            "-fd", std::string(XTERM_WIDE_FACE), "-fs", std::string(XTERM_FACE_SIZE),
            "-e"};
  } else {
    // x-terminal-emulator: the options every Debian terminal takes.
    args = {"-T", std::string(title), "-e"};
  }
  args.insert(args.end(), run.begin(), run.end());
  return args;
}

}  // namespace orvane::linux_setup
