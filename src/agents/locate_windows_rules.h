#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/locate.h"

// How the agent programs are found on Windows, as functions of the
// environment and the file system, so that they run anywhere.
namespace orvane::windows_search {

// PATH split as the system splits path lists: ";" outside double quotes
// separates entries, the quotes are dropped. Empty entries are left out, so
// that the working folder is never searched by accident.
std::vector<std::string> split_path_list(std::string_view value);

// Each PATH folder in order, and in it the name with each PATHEXT part
// (".COM;.EXE;.BAT;.CMD" when unset), lower-cased; never the bare name.
std::optional<std::filesystem::path> find_on_path(std::string_view name, const EnvLookup& env);
// PATH, then %APPDATA%\npm\{name}.exe and .cmd.
std::optional<std::filesystem::path> find_npm_cli(std::string_view name, const EnvLookup& env);
// PATH, then %USERPROFILE%\.local\bin\claude.exe.
std::optional<std::filesystem::path> find_claude(const EnvLookup& env);
// The newest complete version in %LOCALAPPDATA%\cursor-agent\versions (its
// node.exe with its index.js, at a path that is exact text), then PATH, then
// the base folder's cursor-agent.cmd; nothing at all when the versions folder
// cannot be listed.
std::optional<LocatedCli> find_cursor_agent(const EnvLookup& env);

}  // namespace orvane::windows_search
