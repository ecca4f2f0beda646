#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The folders that hold the given files: each path's parent in order, a folder
// already listed (compared component by component) left out, a path without a
// parent contributing nothing. Each becomes one "--add-dir" pair.
std::vector<std::filesystem::path> attachment_dirs(const std::vector<std::filesystem::path>& paths);
// Appends "--add-dir" and the folder for each of attachment_dirs(paths).
void add_dir_args(std::vector<std::string>& args, const std::vector<std::filesystem::path>& paths);

// The text trimmed at both ends and cut after its first 300 characters.
std::string error_snippet(std::string_view text);

// The lines of an output: split at line feeds, a carriage return before one
// dropped, no empty line after a final line feed.
std::vector<std::string_view> output_lines(std::string_view text);

// The error text of a run that gave no JSON answer: standard error trimmed,
// a line feed, then the lines of standard output that do not begin with "{".
std::string fallback_error_text(std::string_view stdout_text, std::string_view stderr_text);

inline constexpr std::array<std::string_view, 10> QUOTA_MARKERS = {
    "quota", "usage limit", "rate limit",      "limit reached",  "exceeded",
    "429",   "402",         "premium request", "out of credits", "insufficient"};
inline constexpr std::array<std::string_view, 9> LOGIN_MARKERS = {
    "not logged in", "log in",      "login",   "logged out", "unauthorized",
    "401",           "authenticat", "no auth", "sign in"};

// The agent programs whose failures share one reading (Claude Code has its own).
enum class AgentProgram { Codex, Cursor, Copilot };

// The user-facing text for a run of the program that gave no answer: the
// usage-limit text, the login text, the error prefix with the snippet, or the
// no-answer text, tested in that order.
std::string cli_failure_text(AgentProgram program, std::string_view error_text);

}  // namespace orvane
