#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/ai.h"
#include "agents/locate.h"

// How the agents are installed, PATH refreshed and the login console started
// on Windows, as functions of their inputs, so that they run anywhere.
namespace orvane::windows_setup {

// The PowerShell command that installs each agent, by index. The vendors'
// scripts are fetched over https; Copilot comes through winget.
inline constexpr std::array<std::string_view, 4> INSTALL_COMMANDS = {
    "irm https://claude.ai/install.ps1 | iex",
    "irm https://chatgpt.com/codex/install.ps1 | iex",
    "irm 'https://cursor.com/install?win32=true' | iex",
    "winget install --id GitHub.Copilot -e --silent --accept-source-agreements "
    "--accept-package-agreements",
};

// The system's machine and user PATH joined, as PowerShell prints them.
inline constexpr std::string_view PATH_QUERY =
    "[Environment]::GetEnvironmentVariable('Path','Machine') + ';' + "
    "[Environment]::GetEnvironmentVariable('Path','User')";

// Windows PowerShell in the system folder under SystemRoot; the bare name
// when that variable is unset.
std::filesystem::path powershell_program(const EnvLookup& env);

// The runners' texts when the agent is not found: npm's global install for
// Codex and Copilot, the PowerShell command that installs the Cursor agent,
// each then the login.
std::string codex_missing_text();
std::string cursor_missing_text();
std::string copilot_missing_text();

// "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command" and the AI's install command.
std::vector<std::string> install_arguments(Ai ai);
// "-NoProfile", "-Command" and the PATH query.
std::vector<std::string> path_query_arguments();

// The PATH after an install: the query's output trimmed, ";" and the PATH as
// it was (empty when unset). Nothing when the output is blank: PATH stays.
std::optional<std::string> refreshed_path(std::string_view query_output,
                                          const std::optional<std::string>& old_path);

// The text in PowerShell's single quotes. Every quote character inside is
// doubled: the ASCII one and the typographic U+2018 to U+201B, which
// PowerShell reads as single quotes too, so no text can end the quotes early.
std::string powershell_quote(std::string_view text);

// "$Host.UI.RawUI.WindowTitle = 'Orvane - {name} 로그인'; Write-Host '{hint}'
// -ForegroundColor Cyan; Write-Host ''; & {command}", each word of the
// command quoted.
std::string login_script(Ai ai, const std::vector<std::string>& words);
// "-NoExit", "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command" and the script.
std::vector<std::string> login_arguments(std::string_view script);

}  // namespace orvane::windows_setup
