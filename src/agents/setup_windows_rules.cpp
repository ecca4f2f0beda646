/*
 * Builds the PowerShell command lines that Windows setup uses, as plain functions of their inputs:
 * install arguments, the PATH query and its merge, and the login script. Every word spliced into a
 * script passes through powershell_quote, so login_script can put program paths, arguments, the
 * title and the hint into one -Command string.
 */
#include "agents/setup_windows_rules.h"

#include "agents/agent_output.h"
#include "agents/setup_login.h"
#include "core/text/path_text.h"
#include "core/text/white_space.h"

namespace orvane::windows_setup {
namespace {

// U+2018 to U+201B in UTF-8 share the first two bytes.
bool typographic_quote_at(std::string_view text, std::size_t at) {
  // The bounds check comes first, so three bytes must remain from at before any of them is read.
  return at + 2 < text.size() && text[at] == '\xE2' && text[at + 1] == '\x80' &&
         text[at + 2] >= '\x98' && text[at + 2] <= '\x9B';
}

}  // namespace

std::filesystem::path powershell_program(const EnvLookup& env) {
  const auto root = env("SystemRoot");
  if (!root || root->empty()) return "powershell.exe";
  return path_from_utf8(*root) / "System32" / "WindowsPowerShell" / "v1.0" / "powershell.exe";
}

std::string codex_missing_text() {
  return "ChatGPT(Codex CLI)를 찾을 수 없어요. npm i -g @openai/codex 로 설치한 뒤 터미널에서 "
         "codex 를 한 번 실행해 로그인해 주세요.";
}

std::string copilot_missing_text() {
  return "GitHub Copilot CLI(copilot)를 찾을 수 없어요. npm i -g @github/copilot 로 설치한 뒤 "
         "터미널에서 copilot login 으로 로그인해 주세요.";
}

std::string cursor_missing_text() {
  return "Cursor CLI(cursor-agent)를 찾을 수 없어요. PowerShell에서 irm '" +
         std::string(CURSOR_INSTALL_SCRIPT) +
         "' | iex 로 설치한 뒤 cursor-agent login 으로 로그인해 주세요.";
}

std::vector<std::string> install_arguments(Ai ai) {
  return {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
          std::string(INSTALL_COMMANDS[static_cast<std::size_t>(ai)])};
}

std::vector<std::string> path_query_arguments() {
  return {"-NoProfile", "-Command", std::string(PATH_QUERY)};
}

std::optional<std::string> refreshed_path(std::string_view query_output,
                                          const std::optional<std::string>& old_path) {
  const std::string_view folders = trim_white_space(query_output);
  if (folders.empty()) return std::nullopt;
  // The new folders go in front of the old PATH. For example, output "  A;B\n" with old PATH "C"
  // gives "A;B;C", and an unset old PATH gives "A;B;".
  return std::string(folders) + ";" + old_path.value_or("");
}

std::string powershell_quote(std::string_view text) {
  std::string quoted = "'";
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Doubling is the escape inside single quotes: it's becomes 'it''s'.
    if (text[at] == '\'') {
      quoted += "''";
    } else if (typographic_quote_at(text, at)) {
      const std::string_view mark = text.substr(at, 3);
      quoted.append(mark).append(mark);
      // The whole three-byte mark is copied twice, and at skips its last two bytes so they are not
      // read again.
      at += 2;
    } else {
      quoted += text[at];
    }
  }
  return quoted + "'";
}

std::string login_script(Ai ai, const std::vector<std::string>& words) {
  std::string command;
  for (const std::string& word : words) {
    command += (command.empty() ? "" : " ") + powershell_quote(word);
  }
  // The call operator & runs the first quoted word as a program; a bare quoted string would only
  // be printed.
  return "$Host.UI.RawUI.WindowTitle = " + powershell_quote(login_title(ai)) + "; Write-Host " +
         powershell_quote(login_hint(ai)) + " -ForegroundColor Cyan; Write-Host ''; & " + command;
}

std::vector<std::string> login_arguments(std::string_view script) {
  // -NoExit keeps the console open after the login program ends, until the user closes it.
  return {"-NoExit", "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", std::string(script)};
}

}  // namespace orvane::windows_setup
